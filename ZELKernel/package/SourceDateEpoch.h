// The latest time a package's entries may carry, from SOURCE_DATE_EPOCH as reproducible builds
// set it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace SourceDateEpoch {

// The variable: a decimal count of seconds since 1970-01-01 UTC.
inline constexpr std::string_view kVariable = "SOURCE_DATE_EPOCH";

// The seconds a value names: ASCII digits alone that fit 64 bits. Anything else names none,
// and a package is then written as it would be without the variable: ZEL has no console line
// for a bad value and refuses no conversion for one.
std::optional<int64_t> Parse(std::string_view value);

// The seconds the variable names in this process's environment; none when it is unset, empty
// or not a value Parse takes.
std::optional<int64_t> FromEnvironment();

}  // namespace SourceDateEpoch
