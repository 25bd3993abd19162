// Tests of the "Error" message's test seam: while a recorder is set, texts go to it and nothing
// is shown.
#include "platform/ErrorDisplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_recorded;

void Record(std::string_view text) { g_recorded.emplace_back(text); }

TEST(ErrorDisplay, ARecorderGetsEveryTextAndNothingIsShown) {
  g_recorded.clear();
  ErrorDisplay::SetRecorder(Record);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const std::vector<std::string> texts = {"theme.lua could not be created", "100% %s %d %n", "",
                                          "\xC3\xA9t\xC3\xA9"};
  for (const auto& text : texts) ErrorDisplay::Show(text);
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string out = ::testing::internal::GetCapturedStdout();
  ErrorDisplay::SetRecorder(nullptr);
  EXPECT_EQ(g_recorded, texts);
  EXPECT_EQ(err, "");
  EXPECT_EQ(out, "");
}

}  // namespace
