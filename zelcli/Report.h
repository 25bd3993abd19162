// What zel prints for people: messages in words, and the JSON of a conversion.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "MessageTexts.h"
#include "theme/Failure.h"

struct ZelRunResult;

// "zel: error: TEXT (ID KEY)", with the detail after a colon, on standard error.
void PrintError(const CMessageTexts& texts, std::optional<int64_t> id, std::string_view key,
                std::string_view detail = {});
// The same for one of the converter's failures, with its id and key.
void PrintFailure(const CMessageTexts& texts, Failure failure, std::string_view detail = {});

// One JSON object of a conversion: input, output, result, id, key, text, seconds.
nlohmann::ordered_json ConversionJson(const std::string& input, const std::string& output,
                                      const ZelRunResult& result);
// The object written as one line.
std::string JsonLine(const nlohmann::ordered_json& object);
