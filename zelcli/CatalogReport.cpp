// Writing and reading the lines of a catalog report.
#include "CatalogReport.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/FileSystem.h"
#include "platform/TextCodec.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns a CatalogEntry into one JSON line and back, and keeps the file that such lines are
// appended to. CatalogEntryLine writes the fields in a fixed order and ParseCatalogEntry reads
// them leniently: a missing or mistyped optional field falls back to a default, while a wrong
// schema, input or result rejects the line. Paths go through PutPath and PathOf, which must agree
// on the "_hex" field. CCatalogReport is started first, filled under a mutex, and published by
// renaming; its destructor removes a new file that was not published.
Json OptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

// A JSON null, a number or any other type that is not a string counts as none, so callers can pass
// the null they get for a missing field.
std::optional<std::string> TextOrNone(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The unsigned type matters: a negative char shifted right would index before the digits.
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

// Takes just what Hex writes: pairs of lower-case digits. "2f" gives 2 << 4 | 15 = 47, the slash.
// An odd length or another character, an upper-case digit too, gives none, and empty text gives an
// empty string.
std::optional<std::string> FromHex(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]);
    int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

// A path that is not valid UTF-8 cannot be a JSON text as it is: the field gets it with
// replacement characters, for people, and "<field>_hex" its bytes, from which a reader takes
// the path back whole.
void PutPath(Json& line, const std::string& field, const std::optional<std::string>& path) {
  line[field] = OptionalText(path);
  // Json keeps insertion order, so the bytes land right after the field they belong to.
  if (path && !TextCodec::IsUtf8(*path)) line[field + "_hex"] = Hex(*path);
}

// The path of a field written by PutPath.
std::optional<std::string> PathOf(const Json& line, const std::string& field) {
  // The bytes win over the display text. Hex that cannot be decoded falls through to the display
  // text.
  if (std::optional<std::string> hex = TextOrNone(line.value(field + "_hex", Json())))
    if (std::optional<std::string> bytes = FromHex(*hex)) return bytes;
  return TextOrNone(line.value(field, Json()));
}

}  // namespace

size_t CatalogEntry::Count(std::string_view severity) const {
  size_t count = 0;
  // Expects each finding to be a JSON object, since value() throws on other types;
  // ParseCatalogEntry lets only objects in. Accepted errors are counted too.
  for (const Json& finding : findings)
    if (finding.value("severity", "") == severity) ++count;
  return count;
}

std::vector<std::string> CatalogEntry::UnacceptedErrors() const {
  std::vector<std::string> names;
  for (const Json& finding : findings) {
    if (finding.value("severity", "") != "error" || finding.value("accepted", false)) continue;
    std::string name = finding.value("name", "");
    // The linear search keeps the order of first appearance, which a set would lose.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::string_view OutcomeWord(CatalogEntry::Outcome outcome) {
  switch (outcome) {
    case CatalogEntry::Outcome::Converted:
      return "converted";
    case CatalogEntry::Outcome::Failed:
      return "failed";
    case CatalogEntry::Outcome::Checked:
      return "checked";
    case CatalogEntry::Outcome::Unreadable:
      return "unreadable";
    case CatalogEntry::Outcome::Skipped:
      return "skipped";
  }
  return "failed";
}

std::string CatalogEntryLine(const CatalogEntry& entry) {
  Json line;
  line["schema"] = CatalogEntry::kSchema;
  line["command"] = entry.command;
  PutPath(line, "input", entry.input);
  line["input_sha256"] = entry.inputSha256;
  PutPath(line, "output", entry.output);
  line["output_sha256"] = OptionalText(entry.outputSha256);
  line["result"] = OutcomeWord(entry.outcome);
  line["id"] = entry.id ? Json(*entry.id) : Json();
  line["key"] = entry.key;
  line["text"] = entry.text;
  line["model"] = OptionalText(entry.model);
  line["errors"] = entry.Count("error");
  line["warnings"] = entry.Count("warning");
  // Findings that are not an array are written as an empty one, so a reader can rely on the type.
  line["findings"] = entry.findings.is_array() ? entry.findings : Json::array();
  line["seconds"] = entry.seconds;
  if (entry.preview || !entry.previewWarnings.empty()) {
    PutPath(line, "preview", entry.preview);
    line["preview_warnings"] = entry.previewWarnings;
  }
  // A text that is not UTF-8 is written with replacement characters, never refused.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<CatalogEntry> ParseCatalogEntry(std::string_view text) {
  // With exceptions turned off, broken text gives a discarded value, which fails the is_object
  // test below.
  Json line = Json::parse(text, nullptr, false);
  if (!line.is_object() || line.value("schema", Json()) != Json(CatalogEntry::kSchema) ||
      !line.value("input", Json()).is_string() || !line.value("result", Json()).is_string())
    return std::nullopt;
  CatalogEntry entry;
  entry.command = TextOrNone(line.value("command", Json())).value_or("convert");
  entry.input = PathOf(line, "input").value_or("");
  entry.inputSha256 = TextOrNone(line.value("input_sha256", Json())).value_or("");
  entry.output = PathOf(line, "output");
  entry.outputSha256 = TextOrNone(line.value("output_sha256", Json()));
  std::optional<CatalogEntry::Outcome> outcome;
  // Matching through OutcomeWord keeps reader and writer on one list of words. A new outcome has
  // to be added here as well, or its lines are refused.
  for (auto candidate : {CatalogEntry::Outcome::Converted, CatalogEntry::Outcome::Failed,
                         CatalogEntry::Outcome::Checked, CatalogEntry::Outcome::Unreadable,
                         CatalogEntry::Outcome::Skipped})
    if (line["result"] == OutcomeWord(candidate)) outcome = candidate;
  if (!outcome) return std::nullopt;
  entry.outcome = *outcome;
  if (line.value("id", Json()).is_number_integer()) entry.id = line["id"].get<int64_t>();
  entry.key = TextOrNone(line.value("key", Json())).value_or("");
  entry.text = TextOrNone(line.value("text", Json())).value_or("");
  entry.model = TextOrNone(line.value("model", Json()));
  // The written "errors" and "warnings" numbers are not read back; Count works them out again from
  // these findings.
  for (const Json& finding : line.value("findings", Json::array()))
    if (finding.is_object()) entry.findings.push_back(finding);
  if (line.value("seconds", Json()).is_number()) entry.seconds = line["seconds"].get<double>();
  entry.preview = PathOf(line, "preview");
  for (const Json& warning : line.value("preview_warnings", Json::array()))
    if (warning.is_string()) entry.previewWarnings.push_back(warning.get<std::string>());
  return entry;
}

// A failed Publish leaves m_published false, so its ".new" file goes as well. The file is closed
// first because some platforms refuse to remove an open one.
CCatalogReport::~CCatalogReport() {
  if (!m_file.IsOpen() || m_published) return;
  m_file.Close();
  FileSystem::Remove(m_path + ".new");
}

bool CCatalogReport::Start(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_path = path;
  m_file = CFile::CreateForWrite(path + ".new");
  return m_file.IsOpen();
}

bool CCatalogReport::Publish() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The file stays open across the replacement, so AddLine goes on writing to it under its final
  // name.
  m_published = m_file.IsOpen() && FileSystem::ReplaceFile(m_path + ".new", m_path);
  return m_published;
}

// The line must bring its own line feed, as CatalogEntryLine's does. The lock keeps lines from
// different threads from mixing.
bool CCatalogReport::AddLine(const std::string& line) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_file.IsOpen() && m_file.Write(line);
}
