// Reads the description file "config.spc" into an input theme with libxml2's SAX parser.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "input/SaxHandler.h"

class CInputTheme;

// Why the last parse found the document not well-formed, and where, as the parser said it.
struct SpcParseProblem {
  int line = 0;         // from 1; 0 when the parser named no place (a file that cannot be read)
  int column = 0;       // from 1; 0 when the parser named no column
  int code = 0;         // the parser's error number; 0 when it found no error
  std::string message;  // the parser's words, on one line
};

// A place in the document as the parser decoded it: line and column from 1, the column
// counting characters.
struct SpcPlace {
  int line = 0;
  int column = 0;
};

class CSpcReader : public CSaxHandler {
 public:
  // A description file (or document) larger than this is refused unread.
  static constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

  CSpcReader() = default;
  // Releases libxml2's global parser state: only one reader may exist at a time.
  ~CSpcReader() override;

  // The labels of "txt" and "url" elements that set a property, colon included.
  static std::vector<std::string_view> Labels();

  // Parses the file into the theme; true when the document is well-formed XML.
  bool Parse(const std::string& path, CInputTheme& theme);
  // The same for a document already in memory.
  bool ParseBytes(std::string_view document, CInputTheme& theme);
  // After a parse that returned false: why and where, as far as the parser told.
  const SpcParseProblem& Problem() const { return m_problem; }

  void StartDocument(void* context) override;
  void EndDocument(void* context) override;
  void Characters(void* context, const xmlChar* text, int length) override;
  void StartElement(void* context, const xmlChar* name, const xmlChar** attributes) override;
  void EndElement(void* context, const xmlChar* name) override;
  xmlEntityPtr GetEntity(void* context, const xmlChar* name) override;
  void InternalSubset(void* context, const xmlChar* name, const xmlChar* externalId,
                      const xmlChar* systemId) override;
  int IsStandalone(void* context) override;
  int HasInternalSubset(void* context) override;
  int HasExternalSubset(void* context) override;
  xmlParserInputPtr ResolveEntity(void* context, const xmlChar* publicId,
                                  const xmlChar* systemId) override;
  void EntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                  const xmlChar* systemId, xmlChar* content) override;
  void NotationDecl(void* context, const xmlChar* name, const xmlChar* publicId,
                    const xmlChar* systemId) override;
  void AttributeDecl(void* context, const xmlChar* element, const xmlChar* name, int type, int def,
                     const xmlChar* defaultValue, xmlEnumerationPtr tree) override;
  void ElementDecl(void* context, const xmlChar* name, int type,
                   xmlElementContentPtr content) override;
  void UnparsedEntityDecl(void* context, const xmlChar* name, const xmlChar* publicId,
                          const xmlChar* systemId, const xmlChar* notationName) override;
  void SetDocumentLocator(void* context, xmlSAXLocatorPtr locator) override;
  void Reference(void* context, const xmlChar* name) override;
  void IgnorableWhitespace(void* context, const xmlChar* text, int length) override;
  void ProcessingInstruction(void* context, const xmlChar* target, const xmlChar* data) override;
  void Comment(void* context, const xmlChar* text) override;
  void Warning(void* context, const char* message, va_list arguments) override;
  void Error(void* context, const char* message, va_list arguments) override;
  void FatalError(void* context, const char* message, va_list arguments) override;

 protected:
  // Inside StartElement: where the start tag of the element being reported begins.
  SpcPlace ElementPlace() const;
  // Inside StartElement: the element being reported declared a resource of the theme.
  virtual void DeclaredResource() {}

 private:
  void ApplyLabelledText(const std::string& label, const std::string& text);
  void DeclareResource(const std::string& key, const std::string& file);
  void KeepProblem(const xmlError* error, int status);

  CInputTheme* m_theme = nullptr;
  bool m_modelSeen = false;
  // The parser of the parse under way; empty between parses.
  xmlParserCtxtPtr m_parser = nullptr;
  SpcParseProblem m_problem;
  // The lines of the start tags of the elements open at this point of the parse, outermost
  // first: they name the unclosed tag, which libxml2 reports at line 0.
  std::vector<int> m_openLines;
};
