// Reads the description file "config.spc" into an input theme with libxml2's SAX parser.
#include "input/SpcReader.h"

#include <libxml/xmlerror.h>

#include <memory>
#include <vector>

#include "platform/BoundedFile.h"
#include "input/InputTheme.h"
#include "input/XmlEncodings.h"
#include "platform/EntryName.h"

namespace {

// For expat compatibility libxml2 keeps the entity declarations of a SAX parse in a document of
// its own, which the context does not free.
struct FreeParserContext {
  void operator()(xmlParserCtxtPtr context) const {
    if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
    xmlFreeParserCtxt(context);
  }
};

// With substitution off, libxml2 hands every '&' of an attribute value over as the character
// reference "&#38;" (whether the document wrote "&amp;" or "&#38;"), so each such reference
// stands for exactly one '&'.
std::string PlainAmpersands(const char* value) {
  static constexpr std::string_view kReference = "&#38;";
  std::string text(value);
  std::string result;
  result.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, kReference.size(), kReference) == 0) {
      result += '&';
      at += kReference.size();
    } else {
      result += text[at++];
    }
  }
  return result;
}

// The attribute values of a start tag in the order written, names left out.
std::vector<std::string> AttributeValues(const xmlChar** attributes) {
  std::vector<std::string> values;
  if (attributes == nullptr) return values;
  for (const xmlChar** pair = attributes; pair[0] != nullptr; pair += 2) {
    const xmlChar* value = pair[1];
    values.push_back(PlainAmpersands(value ? reinterpret_cast<const char*>(value) : ""));
  }
  return values;
}

using TextSetter = void (CTheme::*)(const std::string&);

struct LabelledProperty {
  std::string_view label;
  TextSetter setter;
};

constexpr LabelledProperty kLabels[] = {
    {"Title:", &CTheme::SetTitle},           {"Author:", &CTheme::SetAuthor},
    {"Published:", &CTheme::SetPublished},   {"Version:", &CTheme::SetVersion},
    {"Resolution:", &CTheme::SetResolution}, {"Vendor:", &CTheme::SetVendor},
    {"Price:", &CTheme::SetPrice},           {"URL:", &CTheme::SetUrl},
};

std::string LimitText() {
  return std::to_string(CSpcReader::kMaxFileBytes / (1024 * 1024)) + " MiB";
}

void IgnoreGenericError(void*, const char*, ...) {}
void IgnoreStructuredError(void*, xmlErrorPtr) {}

// Some of libxml2's reports (a byte the declared encoding cannot decode, the input error that
// follows) bypass the parser context and go to the library's thread-wide handlers, which print
// on standard error. For the length of one parse both handlers say nothing; the ones found are
// put back afterwards.
class CSilentXmlErrors {
 public:
  CSilentXmlErrors()
      : m_generic(xmlGenericError),
        m_genericContext(xmlGenericErrorContext),
        m_structured(xmlStructuredError),
        m_structuredContext(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericError);
    xmlSetStructuredErrorFunc(nullptr, IgnoreStructuredError);
  }
  ~CSilentXmlErrors() {
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
  }
  CSilentXmlErrors(const CSilentXmlErrors&) = delete;
  CSilentXmlErrors& operator=(const CSilentXmlErrors&) = delete;

 private:
  xmlGenericErrorFunc m_generic;
  void* m_genericContext;
  xmlStructuredErrorFunc m_structured;
  void* m_structuredContext;
};

}  // namespace

CSpcReader::~CSpcReader() { xmlCleanupParser(); }

std::vector<std::string_view> CSpcReader::Labels() {
  std::vector<std::string_view> labels;
  for (const LabelledProperty& property : kLabels) labels.push_back(property.label);
  return labels;
}

bool CSpcReader::Parse(const std::string& path, CInputTheme& theme) {
  // The bytes are read here and handed over from memory: libxml2 opening the file itself would
  // also inflate a gzip-compressed one, without any bound.
  auto document = BoundedFile::ReadAll(path, kMaxFileBytes);
  if (!document) {
    m_problem =
        SpcParseProblem{0, 0, 0, "the file cannot be read, or it is larger than " + LimitText()};
    return false;
  }
  return ParseBytes(*document, theme);
}

bool CSpcReader::ParseBytes(std::string_view document, CInputTheme& theme) {
  m_theme = &theme;
  m_problem = SpcParseProblem{};
  m_openLines.clear();
  if (document.size() > kMaxFileBytes) {
    m_problem.message = "the document is larger than " + LimitText();
    return false;
  }
  CSilentXmlErrors silent;
  XmlEncodings::EnsureWindows1252();
  std::unique_ptr<xmlParserCtxt, FreeParserContext> context(
      xmlCreatePushParserCtxt(&m_handler, m_userData, nullptr, 0, nullptr));
  if (!context) return false;
  // No network, no external subset, no entity substitution, no validation, no limits lifted:
  // an untrusted document can reach nothing outside itself.
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
  m_parser = context.get();
  int status = xmlParseChunk(context.get(), document.data(), static_cast<int>(document.size()),
                             /*terminate=*/1);
  m_parser = nullptr;
  bool wellFormed = status == 0 && context->wellFormed != 0;
  if (!wellFormed) KeepProblem(xmlCtxtGetLastError(context.get()), status);
  return wellFormed;
}

void CSpcReader::KeepProblem(const xmlError* error, int status) {
  m_problem.code = error && error->code != 0 ? error->code : status;
  if (error == nullptr || error->code == 0) {
    m_problem.message = "the document is not well-formed XML";
    return;
  }
  m_problem.line = error->line > 0 ? error->line : 0;
  m_problem.column = error->int2 > 0 ? error->int2 : 0;
  std::string message = error->message ? error->message : "";
  // libxml2 ends its messages with a line feed, and adds the bytes it met on a second line.
  message = message.substr(0, message.find('\n'));
  while (!message.empty() && (message.back() == ' ' || message.back() == '!'))
    message.pop_back();
  // A tag left open is named with the line its start tag stands on, which the parser leaves 0.
  const std::string unknownLine = " line 0";
  size_t at = message.find(unknownLine);
  if (at != std::string::npos && !m_openLines.empty() && m_openLines.back() > 0 &&
      (at + unknownLine.size() == message.size() || message[at + unknownLine.size()] == ' '))
    message.replace(at, unknownLine.size(), " line " + std::to_string(m_openLines.back()));
  m_problem.message = message.empty() ? "the document is not well-formed XML" : message;
}

// libxml2 reports a start tag once it has read the whole tag; the tag begins at the last '<'
// before that point, since '<' can stand neither in a name nor in an attribute value. The
// parser's buffer holds the document decoded, so lines and columns count characters whatever
// the document's encoding.
SpcPlace CSpcReader::ElementPlace() const {
  if (m_parser == nullptr || m_parser->input == nullptr || m_parser->input->cur == nullptr)
    return {};
  const xmlChar* base = m_parser->input->base;
  const xmlChar* cur = m_parser->input->cur;
  const xmlChar* start = cur;
  int line = m_parser->input->line;
  while (start > base && *start != '<') {
    --start;
    if (*start == '\n') --line;
  }
  // A tag longer than the part of the buffer the parser keeps behind its position: its line
  // is the one where it ends.
  if (*start != '<' || line < 1) return {m_parser->input->line, 0};
  int column = 1;
  for (const xmlChar* at = start; at > base && at[-1] != '\n'; --at) {
    // A UTF-8 continuation byte is no character of its own.
    if ((at[-1] & 0xC0) != 0x80) ++column;
  }
  return {line, column};
}

void CSpcReader::StartElement(void*, const xmlChar* name, const xmlChar** attributes) {
  m_openLines.push_back(ElementPlace().line);
  std::string_view element(reinterpret_cast<const char*>(name));
  std::vector<std::string> values = AttributeValues(attributes);
  // An element without the values its kind takes by position is ignored.
  auto has = [&](size_t count) { return values.size() >= count; };
  if (element == "watermark") {
    if (has(1)) m_theme->SetWatermark(values[0]);
  } else if (element == "headline") {
    if (has(1)) m_theme->SetHeadline(values[0]);
  } else if (element == "txt" || element == "url") {
    if (has(2)) ApplyLabelledText(values[0], values[1]);
  } else if (element == "res") {
    if (has(2)) DeclareResource(values[0], values[1]);
  } else if (element == "set") {
    if (has(2)) m_theme->AddSetting(values[0], values[1]);
  } else if (element == "description") {
    if (has(1)) m_theme->SetDescription(values[0]);
  } else if (element == "model") {
    if (!has(1) || m_modelSeen) return;
    m_theme->SetModel(values[0]);
    m_modelSeen = true;
  }
}

void CSpcReader::ApplyLabelledText(const std::string& label, const std::string& text) {
  for (const LabelledProperty& property : kLabels) {
    if (label != property.label) continue;
    (m_theme->*property.setter)(text);
    return;
  }
}

// A resource may name only a file inside the unpacked package.
void CSpcReader::DeclareResource(const std::string& key, const std::string& file) {
  if (EntryName::IsAbsolute(file) || EntryName::HasDotDotComponent(file)) return;
  m_theme->AddKeyedResource(file, key);
  DeclaredResource();
}

// Only the five predefined entities resolve: declared entities are never expanded, so neither
// an external file nor an expansion bomb can be reached.
xmlEntityPtr CSpcReader::GetEntity(void*, const xmlChar* name) {
  return xmlGetPredefinedEntity(name);
}

xmlParserInputPtr CSpcReader::ResolveEntity(void*, const xmlChar*, const xmlChar*) {
  return nullptr;
}

int CSpcReader::IsStandalone(void*) { return 0; }
int CSpcReader::HasInternalSubset(void*) { return 0; }
int CSpcReader::HasExternalSubset(void*) { return 0; }

void CSpcReader::EndElement(void*, const xmlChar*) {
  if (!m_openLines.empty()) m_openLines.pop_back();
}

// Element text, declarations and the parser's messages carry nothing for the theme.
void CSpcReader::StartDocument(void*) {}
void CSpcReader::EndDocument(void*) {}
void CSpcReader::Characters(void*, const xmlChar*, int) {}
void CSpcReader::InternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void CSpcReader::EntityDecl(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}
void CSpcReader::NotationDecl(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void CSpcReader::AttributeDecl(void*, const xmlChar*, const xmlChar*, int, int, const xmlChar*,
                               xmlEnumerationPtr) {}
void CSpcReader::ElementDecl(void*, const xmlChar*, int, xmlElementContentPtr) {}
void CSpcReader::UnparsedEntityDecl(void*, const xmlChar*, const xmlChar*, const xmlChar*,
                                    const xmlChar*) {}
void CSpcReader::SetDocumentLocator(void*, xmlSAXLocatorPtr) {}
void CSpcReader::Reference(void*, const xmlChar*) {}
void CSpcReader::IgnorableWhitespace(void*, const xmlChar*, int) {}
void CSpcReader::ProcessingInstruction(void*, const xmlChar*, const xmlChar*) {}
void CSpcReader::Comment(void*, const xmlChar*) {}
void CSpcReader::Warning(void*, const char*, va_list) {}
void CSpcReader::Error(void*, const char*, va_list) {}
void CSpcReader::FatalError(void*, const char*, va_list) {}
