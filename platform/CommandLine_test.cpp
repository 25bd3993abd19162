// Tests of the quoting of a Windows program's arguments into its command line.
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QuotingCase {
  std::string argument;
  std::string quoted;
};

TEST(CommandLine, EachArgumentIsQuotedOnlyWhereTheRuntimeWouldSplitIt) {
  const std::vector<QuotingCase> cases = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"a\"b", "\"a\\\"b\""},
      {"back\\slash\\", "back\\slash\\"},
      {"C:\\x y\\", "\"C:\\x y\\\\\""},
      {"\\\"", "\"\\\\\\\"\""},
      {"%TEMP%", "%TEMP%"},
      {"\xC3\xA9t\xC3\xA9 d'\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9 d'\xC3\xA9t\xC3\xA9\""},
  };
  for (const QuotingCase& each : cases) {
    std::string line;
    CommandLine::AppendArgument<char>(line, each.argument);
    EXPECT_EQ(line, each.quoted) << each.argument;
  }
}

TEST(CommandLine, ArgumentsAreSeparatedBySpacesInWideTextToo) {
  std::wstring line;
  for (std::wstring_view argument : {L"C:\\the compiler.exe", L"-o", L"my skin.bar", L""})
    CommandLine::AppendArgument(line, argument);
  EXPECT_EQ(line, L"\"C:\\the compiler.exe\" -o \"my skin.bar\" \"\"");
}

}  // namespace
