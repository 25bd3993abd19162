// What zel prints for people.
#include "Report.h"

#include <cstdio>

#include "CatalogTally.h"

// Builds the text that zel shows to people and the lines it writes as JSON. Errors pass through
// one formatter, so a converter failure, looked up in its table row, reads the same as an error
// given by id and key. Errors go to standard error, while the catalog summary goes to standard
// output.
std::string ErrorLine(const CMessageTexts& texts, std::optional<int64_t> id, std::string_view key,
                      std::string_view detail) {
  std::string line = "zel: error: " + texts.Describe(id, key);
  if (!detail.empty()) line += ": " + std::string(detail);
  return line + "\n";
}

void PrintError(const CMessageTexts& texts, std::optional<int64_t> id, std::string_view key,
                std::string_view detail) {
  std::fputs(ErrorLine(texts, id, key, detail).c_str(), stderr);
}

void PrintFailure(const CMessageTexts& texts, Failure failure, std::string_view detail) {
  const FailureRow& row = RowOf(failure);
  PrintError(texts, row.id, row.key, detail);
}

// Only 1 takes the singular, so 0 gives "0 errors".
std::string Counted(size_t number, std::string_view one, std::string_view many) {
  return std::to_string(number) + " " + std::string(number == 1 ? one : many);
}

namespace {

// A list of named packages, with the rest counted: the tally keeps the first few names only.
void PrintNamed(const char* title, const std::vector<CCatalogTally::Named>& named, size_t total) {
  // An empty list prints no title either.
  if (total == 0) return;
  std::printf("zel: %s:\n", title);
  for (const CCatalogTally::Named& package : named)
    std::printf("  %s  (%s)\n", package.input.c_str(), package.why.c_str());
  // With 12 packages in total and 5 kept names this prints "and 7 more". The test also keeps the
  // unsigned subtraction from wrapping.
  if (total > named.size())
    std::printf("  and %zu more; the report names them all\n", total - named.size());
}

}  // namespace

void PrintNamedPackages(const CMessageTexts& texts, const CCatalogTally& tally,
                        const std::string& failed) {
  CCatalogTally::Counts counts = tally.Now();
  if (counts.failed > 0) {
    std::printf("zel: %s, by error:\n", failed.c_str());
    for (const auto& [failure, number] : tally.FailedById())
      std::printf("  %6zu  %s\n", number, texts.Describe(failure.first, failure.second).c_str());
  }
  PrintNamed(failed.c_str(), tally.FirstFailed(), counts.failed);
  PrintNamed("with errors that were not accepted", tally.FirstWithErrors(), counts.withErrors);
}

// An indent of -1 puts the object on one line, and line feeds inside strings are escaped, so the
// one added at the end is the only one.
std::string JsonLine(const nlohmann::ordered_json& object) {
  // Paths and texts that are not UTF-8 are written with replacement characters, never refused.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
