// Reads SOURCE_DATE_EPOCH, the latest time a package's entries may carry.
#include "package/SourceDateEpoch.h"

#include <limits>
#include <string>

#include "platform/Environment.h"

namespace SourceDateEpoch {

// Builds the number digit by digit from the text and holds the environment's value to the same
// check, so unset and malformed values both come back as none.
std::optional<int64_t> Parse(std::string_view value) {
  if (value.empty()) return std::nullopt;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    int digit = c - '0';
    // Tested before the multiplication, since signed overflow is undefined: after
    // 922337203685477580 a 7 still fits, an 8 does not.
    if (seconds > (kMax - digit) / 10) return std::nullopt;
    seconds = seconds * 10 + digit;
  }
  return seconds;
}

std::optional<int64_t> FromEnvironment() {
  std::optional<std::string> value = Environment::Get(kVariable);
  if (!value) return std::nullopt;
  return Parse(*value);
}

}  // namespace SourceDateEpoch
