// Tests the reading of SOURCE_DATE_EPOCH: decimal seconds or nothing.
#include "package/SourceDateEpoch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ScopedEnvironment.h"

namespace {

// Runs the parser over a table of texts and expected results, then reads the variable through the
// environment while it is unset, valid and malformed.
struct ParseCase {
  std::string value;
  std::optional<int64_t> seconds;
};

TEST(SourceDateEpoch, TakesDecimalSecondsAndNothingElse) {
  // Leading zeros add nothing to the sum, so 0001700000000 equals 1700000000. The values ending in
  // 807 and 808 sit on either side of the signed 64-bit limit.
  const std::vector<ParseCase> cases = {
      {"0", 0},
      {"1700000000", 1700000000},
      {"0001700000000", 1700000000},
      {"9223372036854775807", 9223372036854775807},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1700000000", std::nullopt},
      {" 1700000000", std::nullopt},
      {"1700000000 ", std::nullopt},
      {"1700000000\n", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
      {"1e9", std::nullopt},
      {"soon", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SourceDateEpoch::Parse(c.value), c.seconds) << '"' << c.value << '"';
  }
}

TEST(SourceDateEpoch, ReadsTheVariableOfThisProcess) {
  CScopedEnvironment environment;
  // Cleared first, so that a value inherited from the build that runs the tests cannot decide the
  // result.
  environment.Unset(std::string(SourceDateEpoch::kVariable));
  EXPECT_EQ(SourceDateEpoch::FromEnvironment(), std::nullopt);
  environment.Set(std::string(SourceDateEpoch::kVariable), "1234567890");
  EXPECT_EQ(SourceDateEpoch::FromEnvironment(), std::optional<int64_t>(1234567890));
  environment.Set(std::string(SourceDateEpoch::kVariable), "yesterday");
  EXPECT_EQ(SourceDateEpoch::FromEnvironment(), std::nullopt);
}

}  // namespace
