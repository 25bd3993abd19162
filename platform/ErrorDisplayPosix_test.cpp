// Tests of the "Error" message on POSIX systems: one line on standard error, nothing on standard
// output.
#include "platform/ErrorDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ErrorDisplay, ShowsOneLineOnStandardError) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"theme.lua could not be created", "Error: theme.lua could not be created\n"},
      {"100% %s %d %n", "Error: 100% %s %d %n\n"},
      {"", "Error: \n"},
      {"\xC3\xA9t\xC3\xA9", "Error: \xC3\xA9t\xC3\xA9\n"},
  };
  for (const auto& [text, expected] : cases) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    ErrorDisplay::Show(text);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, expected) << "text \"" << text << "\"";
    EXPECT_EQ(out, "") << "text \"" << text << "\"";
  }
}

}  // namespace
