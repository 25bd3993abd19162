// Tests of reading ZEL's console lines: every line ZEL writes reads back, in any pieces.
#include "ConsoleLineReader.h"

#include <gtest/gtest.h>

#include "ConsoleLine.h"

namespace {

// Holds the reader to the format that FormatConsoleLine writes. One test joins the lines of
// kLines, feeds them in pieces of several sizes and compares the outcome through ExpectSame; the
// other feeds lines that the parser must refuse.
struct Written {
  int type;
  long long code;
  std::string text;
  LineKind kind;
};

// The warning has a negative code and a second colon in its text, which must survive because only
// the first colon splits.
const std::vector<Written> kLines = {
    {LineInfo, 0, "ZEL_MSG_Started", LineKind::Info},
    {LineProgress, 100, "", LineKind::Progress},
    {LineError, 17, "ZEL_MSG_Spc_file_not_found", LineKind::Error},
    {LineWarning, -3, "a: b % c", LineKind::Warning},
    {LineEnd, 24, "ZEL_MSG_Conversion_failed", LineKind::End},
    {LinePlain, 5, "plain", LineKind::Plain},
};

void ExpectSame(const std::vector<ConsoleLine>& got, const std::string& how) {
  // Stops before the loop when the counts differ, since the loop indexes kLines by the positions
  // of got.
  ASSERT_EQ(got.size(), kLines.size()) << how;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].kind, kLines[i].kind) << how << " line " << i;
    EXPECT_EQ(got[i].code, kLines[i].code) << how << " line " << i;
    EXPECT_EQ(got[i].text, kLines[i].text) << how << " line " << i;
  }
}

TEST(ConsoleLineReader, EveryLineZelWritesReadsBackInAnyPieces) {
  std::string output;
  for (const Written& line : kLines) output += FormatConsoleLine(line.text, line.type, line.code);
  // Single bytes part each line feed from its carriage return; the last size feeds everything in
  // one call.
  for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, output.size()}) {
    CConsoleLineReader reader;
    std::vector<ConsoleLine> got;
    for (size_t at = 0; at < output.size(); at += piece) {
      for (ConsoleLine& line : reader.Feed(output.substr(at, piece))) got.push_back(line);
    }
    ExpectSame(got, "pieces of " + std::to_string(piece));
    EXPECT_EQ(reader.Unfinished(), "");
    EXPECT_TRUE(reader.Malformed().empty());
  }
}

TEST(ConsoleLineReader, LinesWithoutTheProtocolFormAreKeptApart) {
  CConsoleLineReader reader;
  // The first three lines fail in different ways: a code that is no number, no colon, and nothing
  // between prefix and colon. The last has no line feed, so it is neither returned nor malformed.
  std::vector<ConsoleLine> got =
      reader.Feed("ERRO:x:bad\n\rno colon\n\rERRO::empty\n\r_END:0:ok\n\rPROG:1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, LineKind::End);
  EXPECT_EQ(reader.Malformed(),
            (std::vector<std::string>{"ERRO:x:bad", "no colon", "ERRO::empty"}));
  EXPECT_EQ(reader.Unfinished(), "PROG:1");
}

}  // namespace
