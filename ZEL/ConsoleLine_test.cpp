// Tests of the console line format.
#include "ConsoleLine.h"

#include <gtest/gtest.h>

// Checks FormatConsoleLine against complete expected strings, one for each line type and one for a
// type outside the enumeration.
TEST(ConsoleLine, PrefixCodeTextThenLineFeedCarriageReturn) {
  struct Case {
    int type;
    long long code;
    std::string text;
    std::string expected;
  } cases[] = {
      {LineError, 24, "ZEL_MSG_Convtag_does_not_exists",
       "ERRO:24:ZEL_MSG_Convtag_does_not_exists\n\r"},
      {LineWarning, 1, "w", "WARN:1:w\n\r"},
      {LineInfo, 0, "ZEL_MSG_Started", "INFO:0:ZEL_MSG_Started\n\r"},
      {LineProgress, 100, "", "PROG:100:\n\r"},
      {LineEnd, 0, "ZEL_MSG_Conversion_succesful", "_END:0:ZEL_MSG_Conversion_succesful\n\r"},
      {LinePlain, 7, "x", "7:x\n\r"},
      {9, -3, "odd type", "-3:odd type\n\r"},
      {LineError, 5, "100% %s %d", "ERRO:5:100% %s %d\n\r"},
  };
  // Type 9 falls to the empty prefix, so code -3 gives "-3:odd type"; the percent signs must come
  // through unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatConsoleLine(c.text, c.type, c.code), c.expected) << "type " << c.type;
  }
}
