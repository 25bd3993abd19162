// Tests of the console line format: each line's bytes, and what a caller reads back from them.
#include "ConsoleLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ConsoleLine, EachLineIsWrittenAsItsBytesAndReadsBack) {
  struct Case {
    int type;
    long long code;
    std::string text;
    std::string bytes;
    // Kept apart from type because an unknown type is lost in writing: 9 gets no prefix and can
    // only read back as LinePlain.
    ConsoleLineType readAs;
  } cases[] = {
      {LineError, 24, "ZEL_MSG_Convtag_does_not_exists",
       "ERRO:24:ZEL_MSG_Convtag_does_not_exists\n\r", LineError},
      {LineWarning, 1, "w", "WARN:1:w\n\r", LineWarning},
      {LineInfo, 0, "ZEL_MSG_Started", "INFO:0:ZEL_MSG_Started\n\r", LineInfo},
      {LineProgress, 100, "", "PROG:100:\n\r", LineProgress},
      {LineEnd, 0, "ZEL_MSG_Conversion_succesful", "_END:0:ZEL_MSG_Conversion_succesful\n\r",
       LineEnd},
      {LinePlain, 7, "x", "7:x\n\r", LinePlain},
      // A type without a prefix reads back as a plain line.
      {9, -3, "odd type", "-3:odd type\n\r", LinePlain},
      {LineError, 5, "100% %s %d", "ERRO:5:100% %s %d\n\r", LineError},
      {LineWarning, -3, "a: b % c", "WARN:-3:a: b % c\n\r", LineWarning},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatConsoleLine(c.text, c.type, c.code), c.bytes) << "type " << c.type;
    // The parser wants the line without its end, so the two bytes "\n\r" are cut off; left in
    // place they would become part of the text.
    std::optional<ConsoleLine> read = ParseConsoleLine(c.bytes.substr(0, c.bytes.size() - 2));
    ASSERT_TRUE(read) << c.bytes;
    EXPECT_EQ(read->type, c.readAs) << c.bytes;
    EXPECT_EQ(read->code, c.code) << c.bytes;
    EXPECT_EQ(read->text, c.text) << c.bytes;
  }
}

TEST(ConsoleLine, OnlyAPrefixACodeAndAColonMakeALine) {
  // "ERRO::empty code" leaves a colon at position 0 once the prefix is gone, and "ERRO:" leaves no
  // colon at all. "INFO:1x:trailing" fails because the number does not fill the whole code field.
  for (std::string_view bad : {"", "no colon", "ERRO::empty code", "ERRO:x:not a number",
                               "INFO:1x:trailing", ":text", "ERRO:"})
    EXPECT_FALSE(ParseConsoleLine(bad)) << bad;
}

}  // namespace
