// Tests that the SAX handler table is a version-1 table forwarding every event to the object.
#include "input/SaxHandler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes every operation called, with its first text argument.
class CRecordingHandler : public CSaxHandler {
 public:
  // The table and the user data are protected in the base, so these two accessors open them for
  // the checks.
  const xmlSAXHandler& Table() const { return m_handler; }
  void* UserData() const { return m_userData; }

  // True when the document is well-formed.
  bool Parse(const std::string& document) {
    // Creates the parser with the table and context just as the base prepared them, without a file
    // name or any first bytes.
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&m_handler, m_userData, nullptr, 0, nullptr);
    // The whole document goes in as one chunk, and the final 1 says that no more follows; without
    // it the parser would wait for more input and not finish the document.
    int status = xmlParseChunk(context, document.data(), static_cast<int>(document.size()), 1);
    bool wellFormed = status == 0 && context->wellFormed != 0;
    // Freeing the parser context does not free a document attached to it, and the pointer is read
    // from the context, so this has to come first.
    if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
    return wellFormed;
  }

  // Compares the complete recorded text, for example "Comment note", and tells neither how often
  // nor in which order events came.
  bool Saw(const std::string& event) const {
    for (const auto& seen : m_events) {
      if (seen == event) return true;
    }
    return false;
  }
  const std::vector<std::string>& Events() const { return m_events; }
  bool AllContextsWereThis() const { return m_contextsMatched; }

  void StartDocument(void* c) override { Note(c, "StartDocument"); }
  void EndDocument(void* c) override { Note(c, "EndDocument"); }
  void Characters(void* c, const xmlChar* text, int length) override {
    // Takes exactly the given length, because the characters after it still belong to the
    // document.
    Note(c, "Characters " + std::string(reinterpret_cast<const char*>(text), length));
  }
  void StartElement(void* c, const xmlChar* name, const xmlChar** attributes) override {
    std::string event = "StartElement " + Text(name);
    // Steps through name and value pairs until the null name. The first test covers elements
    // without attributes, whose array is null. For kind="b" x="1" the event becomes "StartElement
    // theme kind=b x=1".
    for (const xmlChar** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
      event += ' ';
      event += Text(a[0]);
      event += '=';
      event += Text(a[1]);
    }
    Note(c, event);
  }
  void EndElement(void* c, const xmlChar* name) override { Note(c, "EndElement " + Text(name)); }
  xmlEntityPtr GetEntity(void* c, const xmlChar* name) override {
    Note(c, "GetEntity " + Text(name));
    // Knows only the five entities predefined by XML, such as amp. Other names give null, even
    // those the document declares, as the declarations are only noted and not stored.
    return xmlGetPredefinedEntity(name);
  }
  void InternalSubset(void* c, const xmlChar* name, const xmlChar*, const xmlChar*) override {
    Note(c, "InternalSubset " + Text(name));
  }
  // The comma notes the event first and then yields 0, which answers no; the next two work alike.
  int IsStandalone(void* c) override { return Note(c, "IsStandalone"), 0; }
  int HasInternalSubset(void* c) override { return Note(c, "HasInternalSubset"), 0; }
  int HasExternalSubset(void* c) override { return Note(c, "HasExternalSubset"), 0; }
  xmlParserInputPtr ResolveEntity(void* c, const xmlChar*, const xmlChar*) override {
    Note(c, "ResolveEntity");
    // Null gives the parser nothing to load for an external entity.
    return nullptr;
  }
  void EntityDecl(void* c, const xmlChar* name, int, const xmlChar*, const xmlChar*,
                  xmlChar*) override {
    Note(c, "EntityDecl " + Text(name));
  }
  void NotationDecl(void* c, const xmlChar* name, const xmlChar*, const xmlChar*) override {
    Note(c, "NotationDecl " + Text(name));
  }
  void AttributeDecl(void* c, const xmlChar*, const xmlChar* name, int, int, const xmlChar*,
                     xmlEnumerationPtr) override {
    Note(c, "AttributeDecl " + Text(name));
  }
  void ElementDecl(void* c, const xmlChar* name, int, xmlElementContentPtr) override {
    Note(c, "ElementDecl " + Text(name));
  }
  void UnparsedEntityDecl(void* c, const xmlChar* name, const xmlChar*, const xmlChar*,
                          const xmlChar*) override {
    Note(c, "UnparsedEntityDecl " + Text(name));
  }
  void SetDocumentLocator(void* c, xmlSAXLocatorPtr) override { Note(c, "SetDocumentLocator"); }
  void Reference(void* c, const xmlChar* name) override { Note(c, "Reference " + Text(name)); }
  void IgnorableWhitespace(void* c, const xmlChar*, int) override {
    Note(c, "IgnorableWhitespace");
  }
  void ProcessingInstruction(void* c, const xmlChar* target, const xmlChar*) override {
    Note(c, "ProcessingInstruction " + Text(target));
  }
  void Comment(void* c, const xmlChar* text) override { Note(c, "Comment " + Text(text)); }
  void Warning(void* c, const char*, va_list) override { Note(c, "Warning"); }
  void Error(void* c, const char*, va_list) override { Note(c, "Error"); }
  void FatalError(void* c, const char*, va_list) override { Note(c, "FatalError"); }

 private:
  // Maps null to an empty text, since building a string from a null pointer is undefined.
  static std::string Text(const xmlChar* text) {
    return text ? reinterpret_cast<const char*>(text) : "";
  }
  void Note(void* context, const std::string& event) {
    // The object is compared as its base type, the form in which the constructor stored it. One
    // foreign context clears the flag for good.
    if (context != static_cast<CSaxHandler*>(this)) m_contextsMatched = false;
    m_events.push_back(event);
  }

  std::vector<std::string> m_events;
  // Stays true when no event came at all, so tests combine it with checks that events were seen.
  bool m_contextsMatched = true;
};

}  // namespace

// Guards the shape of the table: the context is the object, the entries that must stay empty are
// null, and the rest are filled.
TEST(SaxHandler, IsAVersionOneTableWhoseContextIsTheObject) {
  CRecordingHandler handler;
  const xmlSAXHandler& table = handler.Table();
  EXPECT_NE(table.initialized, XML_SAX2_MAGIC);
  EXPECT_EQ(handler.UserData(), static_cast<CSaxHandler*>(&handler));
  EXPECT_EQ(table.getParameterEntity, nullptr);
  EXPECT_EQ(table.cdataBlock, nullptr);
  EXPECT_EQ(table.externalSubset, nullptr);
  EXPECT_EQ(table.startElementNs, nullptr);
  EXPECT_EQ(table.endElementNs, nullptr);
  EXPECT_EQ(table.serror, nullptr);
  // The callbacks have different types, so they are cast to plain pointers to share one loop.
  // These are the 24 entries that the constructor assigns.
  for (const void* entry : {(const void*)table.internalSubset,
                            (const void*)table.isStandalone,
                            (const void*)table.hasInternalSubset,
                            (const void*)table.hasExternalSubset,
                            (const void*)table.resolveEntity,
                            (const void*)table.getEntity,
                            (const void*)table.entityDecl,
                            (const void*)table.notationDecl,
                            (const void*)table.attributeDecl,
                            (const void*)table.elementDecl,
                            (const void*)table.unparsedEntityDecl,
                            (const void*)table.setDocumentLocator,
                            (const void*)table.startDocument,
                            (const void*)table.endDocument,
                            (const void*)table.startElement,
                            (const void*)table.endElement,
                            (const void*)table.reference,
                            (const void*)table.characters,
                            (const void*)table.ignorableWhitespace,
                            (const void*)table.processingInstruction,
                            (const void*)table.comment,
                            (const void*)table.warning,
                            (const void*)table.error,
                            (const void*)table.fatalError}) {
    EXPECT_NE(entry, nullptr);
  }
}

// One document holds each kind of declaration and content, so a forwarder wired to the wrong entry
// shows up as a missing event.
TEST(SaxHandler, ForwardsEveryEventToTheObject) {
  CRecordingHandler handler;
  ASSERT_TRUE(
      handler.Parse("<?xml version=\"1.0\"?>\n"
                    "<!DOCTYPE theme [\n"
                    "  <!ELEMENT theme ANY>\n"
                    "  <!ATTLIST theme kind (a|b) \"a\">\n"
                    "  <!NOTATION png SYSTEM \"image/png\">\n"
                    "  <!ENTITY logo SYSTEM \"logo.png\" NDATA png>\n"
                    "  <!ENTITY name \"value\">\n"
                    "]>\n"
                    "<theme kind=\"b\" x=\"1\"><!--note--><?pi data?>text&amp;</theme>"));

  // The entity logo has NDATA and is therefore reported as unparsed, while name goes to
  // EntityDecl. The reference after "text" ends that run of characters, so "text" arrives as an
  // event of its own. Only presence is checked, not order.
  for (const char* event :
       {"SetDocumentLocator", "StartDocument", "InternalSubset theme", "ElementDecl theme",
        "AttributeDecl kind", "NotationDecl png", "UnparsedEntityDecl logo", "EntityDecl name",
        "StartElement theme kind=b x=1", "Comment note", "ProcessingInstruction pi",
        "Characters text", "EndElement theme", "EndDocument"}) {
    EXPECT_TRUE(handler.Saw(event)) << event;
  }
  EXPECT_TRUE(handler.AllContextsWereThis());
}

TEST(SaxHandler, ForwardsEntityLookupsAndErrors) {
  CRecordingHandler handler;
  // Holds two errors: an entity nobody declared, for which GetEntity returns null, and a broken
  // element that is still open when theme is closed.
  EXPECT_FALSE(handler.Parse("<theme>&undeclared;<broken></theme>"));

  EXPECT_TRUE(handler.Saw("GetEntity undeclared"));
  // Either operation will do, so the test does not depend on which entry libxml2 picks for an
  // error.
  bool reported = handler.Saw("Error") || handler.Saw("FatalError");
  EXPECT_TRUE(reported);
  EXPECT_TRUE(handler.AllContextsWereThis());
}
