// Tests of reading ZEL's console lines as output arrives: in any pieces, each line reads as it
// does whole.
#include "ConsoleLineReader.h"

#include <gtest/gtest.h>

namespace {

TEST(ConsoleLineReader, LinesReadTheSameInAnyPieces) {
  const std::vector<std::string> written = {
      FormatConsoleLine("ZEL_MSG_Started", LineInfo, 0),
      FormatConsoleLine("", LineProgress, 100),
      FormatConsoleLine("ZEL_MSG_Spc_file_not_found", LineError, 17),
      FormatConsoleLine("a: b % c", LineWarning, -3),
      FormatConsoleLine("ZEL_MSG_Conversion_failed", LineEnd, 24),
      FormatConsoleLine("plain", LinePlain, 5),
  };
  std::string output;
  for (const std::string& line : written) output += line;
  for (size_t piece : {size_t{1}, size_t{2}, size_t{7}, output.size()}) {
    CConsoleLineReader reader;
    std::vector<ConsoleLine> got;
    for (size_t at = 0; at < output.size(); at += piece) {
      for (ConsoleLine& line : reader.Feed(output.substr(at, piece))) got.push_back(line);
    }
    ASSERT_EQ(got.size(), written.size()) << "pieces of " << piece;
    for (size_t i = 0; i < got.size(); ++i) {
      std::optional<ConsoleLine> whole =
          ParseConsoleLine(std::string_view(written[i]).substr(0, written[i].size() - 2));
      ASSERT_TRUE(whole) << written[i];
      EXPECT_EQ(got[i].type, whole->type) << "pieces of " << piece << ", line " << i;
      EXPECT_EQ(got[i].code, whole->code) << "pieces of " << piece << ", line " << i;
      EXPECT_EQ(got[i].text, whole->text) << "pieces of " << piece << ", line " << i;
    }
    EXPECT_EQ(reader.Unfinished(), "");
    EXPECT_TRUE(reader.Malformed().empty());
  }
}

TEST(ConsoleLineReader, LinesWithoutTheProtocolFormAreKeptApart) {
  CConsoleLineReader reader;
  std::vector<ConsoleLine> got =
      reader.Feed("ERRO:x:bad\n\rno colon\n\rERRO::empty\n\r_END:0:ok\n\rPROG:1");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, LineEnd);
  EXPECT_EQ(reader.Malformed(),
            (std::vector<std::string>{"ERRO:x:bad", "no colon", "ERRO::empty"}));
  EXPECT_EQ(reader.Unfinished(), "PROG:1");
}

}  // namespace
