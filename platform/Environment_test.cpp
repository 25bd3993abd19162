// Tests of environment variables and the places for temporary files.
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/ScopedEnvironment.h"

namespace {

TEST(Environment, GetReturnsTheWholeValue) {
  CScopedEnvironment environment;
  const std::vector<std::string> values = {"x", "/tmp/with space", std::string(1000, 'v') + "/end",
                                           "\xC3\xA9t\xC3\xA9"};
  for (const auto& value : values) {
    environment.Set("ZEL_TEST_VARIABLE", value);
    EXPECT_EQ(Environment::Get("ZEL_TEST_VARIABLE"), value)
        << "value of " << value.size() << " bytes";
  }
}

TEST(Environment, AnUnsetOrEmptyVariableIsNone) {
  CScopedEnvironment environment;
  environment.Unset("ZEL_TEST_VARIABLE");
  EXPECT_FALSE(Environment::Get("ZEL_TEST_VARIABLE").has_value());
  environment.Set("ZEL_TEST_VARIABLE", "");
  EXPECT_FALSE(Environment::Get("ZEL_TEST_VARIABLE").has_value());
}

}  // namespace
