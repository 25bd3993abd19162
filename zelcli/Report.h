// What zel prints for people: messages in words, counts, and the lists of a catalog's summary.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "MessageTexts.h"
#include "theme/Failure.h"

class CCatalogTally;

// "zel: error: TEXT (ID KEY)", with the detail after a colon, and a line feed.
std::string ErrorLine(const CMessageTexts& texts, std::optional<int64_t> id, std::string_view key,
                      std::string_view detail = {});
// The same line on standard error.
void PrintError(const CMessageTexts& texts, std::optional<int64_t> id, std::string_view key,
                std::string_view detail = {});
// The same for one of the converter's failures, with its id and key.
void PrintFailure(const CMessageTexts& texts, Failure failure, std::string_view detail = {});

// The number with its noun: "1 error", "0 errors", "2 packages".
std::string Counted(size_t number, std::string_view one, std::string_view many);

// The lists of a catalog's summary on standard output: the failures by error, the packages
// that failed and those with an error finding not accepted, each list with the first ones by
// name and how many more the report holds.
// failed: what a failed package is called ("failed", "cannot be read").
void PrintNamedPackages(const CMessageTexts& texts, const CCatalogTally& tally,
                        const std::string& failed);

// The object written as one line.
std::string JsonLine(const nlohmann::ordered_json& object);
