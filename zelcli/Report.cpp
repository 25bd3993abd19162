// What zel prints for people.
#include "Report.h"

#include <cstdio>

#include "ZelRunner.h"

void PrintError(const CMessageTexts& texts, std::optional<int64_t> id, std::string_view key,
                std::string_view detail) {
  std::string line = "zel: error: " + texts.Describe(id, key);
  if (!detail.empty()) line += ": " + std::string(detail);
  line += "\n";
  std::fputs(line.c_str(), stderr);
}

void PrintFailure(const CMessageTexts& texts, Failure failure, std::string_view detail) {
  const FailureRow& row = RowOf(failure);
  PrintError(texts, row.id, row.key, detail);
}

nlohmann::ordered_json ConversionJson(const std::string& input, const std::string& output,
                                      const ZelRunResult& result) {
  nlohmann::ordered_json object;
  object["input"] = input;
  object["output"] = output;
  object["result"] = result.converted ? "converted" : "failed";
  object["id"] = result.id ? nlohmann::ordered_json(*result.id) : nlohmann::ordered_json();
  object["key"] = result.key;
  object["text"] = result.text;
  object["seconds"] = result.seconds;
  return object;
}

std::string JsonLine(const nlohmann::ordered_json& object) {
  // Paths and texts that are not UTF-8 are written with replacement characters, never refused.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
