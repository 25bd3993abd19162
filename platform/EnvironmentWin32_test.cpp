// Tests of where Windows looks for temporary folders, and of wide variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Environment.h"
#include "testing/ScopedEnvironment.h"

namespace {

TEST(Environment, TempFolderVariablesAreAskedInOrder) {
  EXPECT_EQ(Environment::TempFolderVariables(), (std::vector<std::string>{"TEMP", "TMP"}));
}

TEST(Environment, TheFallbackTempFolderIsOnDriveC) {
  EXPECT_EQ(Environment::FallbackTempFolder(), "C:\\ZelTmp");
}

TEST(Environment, TheUserIdIsASecurityIdentifier) {
  std::string id = Environment::UserId();
  EXPECT_EQ(id.rfind("S-1-", 0), 0u) << id;
}

TEST(Environment, ValuesOutsideAsciiAndLongValuesRoundTrip) {
  CScopedEnvironment environment;
  // Greek, CJK and a character beyond the basic plane, then a value near the system's limit of
  // 32,767 characters.
  const std::vector<std::string> values = {"\xCE\xB1\xCE\xB2 \xE6\xBC\xA2 \xF0\x9F\x8E\xB5",
                                           std::string(32000, 'w')};
  for (const auto& value : values) {
    ASSERT_TRUE(Environment::Set("ZEL_WIDE_VARIABLE", value));
    EXPECT_TRUE(Environment::Get("ZEL_WIDE_VARIABLE") == value) << value.size() << " bytes";
  }
  ASSERT_TRUE(Environment::Unset("ZEL_WIDE_VARIABLE"));
  EXPECT_FALSE(Environment::Get("ZEL_WIDE_VARIABLE").has_value());
}

}  // namespace
