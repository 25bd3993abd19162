// Tests of environment variables and the places for temporary files.
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Sets or clears one variable for the length of a test.
class CVariableGuard {
 public:
  explicit CVariableGuard(std::string name) : m_name(std::move(name)) {
    // A null result leaves m_saved without a value, which is distinct from a variable that was set
    // but empty; the destructor needs that difference.
    if (const char* old = std::getenv(m_name.c_str())) m_saved = old;
  }
  ~CVariableGuard() {
    // Puts back the old value, even an empty one, or unsets a variable that did not exist before
    // the test.
    if (m_saved) {
      ::setenv(m_name.c_str(), m_saved->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  // A copy would restore the variable a second time, when its own destructor runs.
  CVariableGuard(const CVariableGuard&) = delete;
  CVariableGuard& operator=(const CVariableGuard&) = delete;
  // The final 1 lets setenv replace a value that is already there.
  void Set(const std::string& value) { ::setenv(m_name.c_str(), value.c_str(), 1); }
  void Unset() { ::unsetenv(m_name.c_str()); }

 private:
  std::string m_name;
  std::optional<std::string> m_saved;
};

TEST(Environment, GetReturnsTheWholeValue) {
  CVariableGuard variable("ZEL_TEST_VARIABLE");
  // Covers a space, a length above 1000 bytes and bytes outside ASCII, none of which may cut or
  // change the value.
  const std::vector<std::string> values = {"x", "/tmp/with space", std::string(1000, 'v') + "/end",
                                           "\xC3\xA9t\xC3\xA9"};
  for (const auto& value : values) {
    variable.Set(value);
    EXPECT_EQ(Environment::Get("ZEL_TEST_VARIABLE"), value)
        << "value of " << value.size() << " bytes";
  }
}

TEST(Environment, AnUnsetOrEmptyVariableIsNone) {
  CVariableGuard variable("ZEL_TEST_VARIABLE");
  variable.Unset();
  EXPECT_FALSE(Environment::Get("ZEL_TEST_VARIABLE").has_value());
  // For a variable set to nothing getenv returns an empty string, not null, so this takes the
  // other half of Get's condition.
  variable.Set("");
  EXPECT_FALSE(Environment::Get("ZEL_TEST_VARIABLE").has_value());
}

TEST(Environment, TempFolderVariablesAreAskedInOrder) {
  EXPECT_EQ(Environment::TempFolderVariables(),
            (std::vector<std::string>{"TEMP", "TMP", "TMPDIR"}));
}

TEST(Environment, TheFallbackTempFolderIsFixed) {
  EXPECT_EQ(Environment::FallbackTempFolder(), "/tmp/ZelTmp");
}

}  // namespace
