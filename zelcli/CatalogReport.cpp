// Writing and reading the lines of a catalog report.
#include "CatalogReport.h"

#include <nlohmann/json.hpp>

#include "platform/FileSystem.h"

namespace {

using Json = nlohmann::ordered_json;

Json OptionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

std::optional<std::string> TextOrNone(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

}  // namespace

std::string CatalogEntryLine(const CatalogEntry& entry) {
  Json line;
  line["input"] = entry.input;
  line["input_sha256"] = entry.inputSha256;
  line["output"] = OptionalText(entry.output);
  line["output_sha256"] = OptionalText(entry.outputSha256);
  line["result"] = entry.converted ? "converted" : "failed";
  line["id"] = entry.id ? Json(*entry.id) : Json();
  line["key"] = entry.key;
  line["text"] = entry.text;
  line["warnings"] = entry.warnings;
  line["seconds"] = entry.seconds;
  if (entry.preview) line["preview"] = *entry.preview;
  // A path or a text that is not UTF-8 is written with replacement characters, never refused.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<CatalogEntry> ParseCatalogEntry(std::string_view text) {
  Json line = Json::parse(text, nullptr, false);
  if (!line.is_object() || !line.value("input", Json()).is_string() ||
      !line.value("result", Json()).is_string())
    return std::nullopt;
  CatalogEntry entry;
  entry.input = line["input"].get<std::string>();
  entry.inputSha256 = TextOrNone(line.value("input_sha256", Json())).value_or("");
  entry.output = TextOrNone(line.value("output", Json()));
  entry.outputSha256 = TextOrNone(line.value("output_sha256", Json()));
  entry.converted = line["result"] == "converted";
  if (line.value("id", Json()).is_number_integer()) entry.id = line["id"].get<int64_t>();
  entry.key = TextOrNone(line.value("key", Json())).value_or("");
  entry.text = TextOrNone(line.value("text", Json())).value_or("");
  for (const Json& warning : line.value("warnings", Json::array()))
    if (warning.is_string()) entry.warnings.push_back(warning.get<std::string>());
  if (line.value("seconds", Json()).is_number()) entry.seconds = line["seconds"].get<double>();
  entry.preview = TextOrNone(line.value("preview", Json()));
  return entry;
}

bool CCatalogReport::Start(const std::string& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_path = path;
  m_file = CFile::CreateForWrite(path + ".new");
  return m_file.IsOpen();
}

bool CCatalogReport::Publish() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_file.IsOpen() && FileSystem::ReplaceFile(m_path + ".new", m_path);
}

bool CCatalogReport::AddLine(const std::string& line) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_file.IsOpen() && m_file.Write(line);
}
