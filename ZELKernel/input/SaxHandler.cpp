// The libxml2 SAX callbacks forwarded to the virtual operations of a CSaxHandler.
#include "input/SaxHandler.h"

namespace {

// Turns the context back into the object. The cast is only valid because the constructor stores
// exactly a CSaxHandler pointer as user data; with null user data libxml2 would pass its parser
// context instead, and every forwarder would call into the wrong object.
CSaxHandler* Target(void* context) { return static_cast<CSaxHandler*>(context); }

void ForwardInternalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                           const xmlChar* systemId) {
  // The operation receives the same pointer as its context, so an override finds the object there
  // and not the libxml2 parser context.
  Target(context)->InternalSubset(context, name, externalId, systemId);
}
int ForwardIsStandalone(void* context) { return Target(context)->IsStandalone(context); }
int ForwardHasInternalSubset(void* context) { return Target(context)->HasInternalSubset(context); }
int ForwardHasExternalSubset(void* context) { return Target(context)->HasExternalSubset(context); }
xmlParserInputPtr ForwardResolveEntity(void* context, const xmlChar* publicId,
                                       const xmlChar* systemId) {
  return Target(context)->ResolveEntity(context, publicId, systemId);
}
// The result goes straight back to the parser; null tells it that the entity is unknown.
xmlEntityPtr ForwardGetEntity(void* context, const xmlChar* name) {
  return Target(context)->GetEntity(context, name);
}
void ForwardEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                       const xmlChar* systemId, xmlChar* content) {
  Target(context)->EntityDecl(context, name, type, publicId, systemId, content);
}
void ForwardNotationDecl(void* context, const xmlChar* name, const xmlChar* publicId,
                         const xmlChar* systemId) {
  Target(context)->NotationDecl(context, name, publicId, systemId);
}
// libxml2 leaves the enumeration of a declared attribute to the callback that receives it.
void ForwardAttributeDecl(void* context, const xmlChar* element, const xmlChar* name, int type,
                          int def, const xmlChar* defaultValue, xmlEnumerationPtr tree) {
  Target(context)->AttributeDecl(context, element, name, type, def, defaultValue, tree);
  // Freed only after the operation has returned, so an override must copy what it wants to keep.
  // The pointer is null for attributes without a list of values, such as CDATA ones.
  if (tree != nullptr) xmlFreeEnumeration(tree);
}
// Unlike the enumeration of an attribute, the content tree is not freed here, because libxml2
// releases it itself after the callback.
void ForwardElementDecl(void* context, const xmlChar* name, int type,
                        xmlElementContentPtr content) {
  Target(context)->ElementDecl(context, name, type, content);
}
void ForwardUnparsedEntityDecl(void* context, const xmlChar* name, const xmlChar* publicId,
                               const xmlChar* systemId, const xmlChar* notationName) {
  Target(context)->UnparsedEntityDecl(context, name, publicId, systemId, notationName);
}
void ForwardSetDocumentLocator(void* context, xmlSAXLocatorPtr locator) {
  Target(context)->SetDocumentLocator(context, locator);
}
void ForwardStartDocument(void* context) { Target(context)->StartDocument(context); }
void ForwardEndDocument(void* context) { Target(context)->EndDocument(context); }
// The attributes are a null-terminated array of alternating names and values, and the array
// pointer itself is null for an element without attributes.
void ForwardStartElement(void* context, const xmlChar* name, const xmlChar** attributes) {
  Target(context)->StartElement(context, name, attributes);
}
void ForwardEndElement(void* context, const xmlChar* name) {
  Target(context)->EndElement(context, name);
}
void ForwardReference(void* context, const xmlChar* name) {
  Target(context)->Reference(context, name);
}
// The text is not null-terminated, so only the length bounds it, and one run of text may arrive in
// several calls. CDATA sections come here too, since the cdataBlock entry stays empty.
void ForwardCharacters(void* context, const xmlChar* text, int length) {
  Target(context)->Characters(context, text, length);
}
void ForwardIgnorableWhitespace(void* context, const xmlChar* text, int length) {
  Target(context)->IgnorableWhitespace(context, text, length);
}
void ForwardProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) {
  Target(context)->ProcessingInstruction(context, target, data);
}
void ForwardComment(void* context, const xmlChar* text) { Target(context)->Comment(context, text); }
// Variable arguments cannot be passed on as they are, so they travel as a va_list. It is valid
// only during the call, and an override may walk through it once.
void ForwardWarning(void* context, const char* message, ...) {
  va_list arguments;
  va_start(arguments, message);
  Target(context)->Warning(context, message, arguments);
  va_end(arguments);
}
void ForwardError(void* context, const char* message, ...) {
  va_list arguments;
  va_start(arguments, message);
  Target(context)->Error(context, message, arguments);
  va_end(arguments);
}
// libxml2 reports its errors through the error entry, even the fatal ones, so a reader must not
// rely on this operation alone to notice malformed input.
void ForwardFatalError(void* context, const char* message, ...) {
  va_list arguments;
  va_start(arguments, message);
  Target(context)->FatalError(context, message, arguments);
  va_end(arguments);
}

}  // namespace

// In this constructor the pointer has the base type, which is what Target casts back to, whatever
// class derives from it. Parsing may start only once the derived object is complete, because the
// operations are pure virtual here.
CSaxHandler::CSaxHandler() : m_userData(this) {
  // A new event needs three parts: a virtual operation, a forwarder and an entry here. An entry
  // left out stays null from the initialiser of the table, and the event never reaches the object.
  m_handler.internalSubset = ForwardInternalSubset;
  m_handler.isStandalone = ForwardIsStandalone;
  m_handler.hasInternalSubset = ForwardHasInternalSubset;
  m_handler.hasExternalSubset = ForwardHasExternalSubset;
  m_handler.resolveEntity = ForwardResolveEntity;
  m_handler.getEntity = ForwardGetEntity;
  m_handler.entityDecl = ForwardEntityDecl;
  m_handler.notationDecl = ForwardNotationDecl;
  m_handler.attributeDecl = ForwardAttributeDecl;
  m_handler.elementDecl = ForwardElementDecl;
  m_handler.unparsedEntityDecl = ForwardUnparsedEntityDecl;
  m_handler.setDocumentLocator = ForwardSetDocumentLocator;
  m_handler.startDocument = ForwardStartDocument;
  m_handler.endDocument = ForwardEndDocument;
  // The version-1 element callbacks deliver names as written, prefix included, and namespace
  // declarations as ordinary attributes.
  m_handler.startElement = ForwardStartElement;
  m_handler.endElement = ForwardEndElement;
  m_handler.reference = ForwardReference;
  m_handler.characters = ForwardCharacters;
  m_handler.ignorableWhitespace = ForwardIgnorableWhitespace;
  m_handler.processingInstruction = ForwardProcessingInstruction;
  m_handler.comment = ForwardComment;
  m_handler.warning = ForwardWarning;
  m_handler.error = ForwardError;
  m_handler.fatalError = ForwardFatalError;
  // Not XML_SAX2_MAGIC: libxml2 reads the table as a version-1 handler.
  m_handler.initialized = 1;
}
