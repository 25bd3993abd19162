// Tests of reading tag files and walking the tags of a key.
#include "resources/ConvTagTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/TempFolder.h"

namespace {

std::vector<std::pair<std::string, std::string>> EntriesOf(const CConvTagTable& table) {
  return {table.Entries().begin(), table.Entries().end()};
}

}  // namespace

TEST(ConvTags, LinesAreCutLikeATokenizer) {
  struct Case {
    std::string line;
    std::string key;  // empty: the line is ignored
    std::string tag;
  } cases[] = {
      {"k1 : A.B.Image", "k1", "A.B.Image"},
      {"a:b:c", "a", "b"},
      {":a:b", "a", "b"},
      {"a::b", "a", "b"},
      {"::a:::b::", "a", "b"},
      {"\t k \t:\t t \t", "k", "t"},
      {"a:", "", ""},
      {"no colon at all", "", ""},
      {"   # comment: x", "", ""},
      {"#k:t", "", ""},
      {"", "", ""},
      {" : x", "", ""},
      {"k: :x", "", ""},
      {"k :   ", "", ""},
  };
  for (const auto& c : cases) {
    CConvTagTable table;
    table.ReadText(c.line);
    if (c.key.empty()) {
      EXPECT_TRUE(table.Entries().empty()) << "line '" << c.line << "'";
      continue;
    }
    ASSERT_EQ(table.Entries().size(), 1u) << "line '" << c.line << "'";
    EXPECT_EQ(table.Entries().begin()->first, c.key) << "line '" << c.line << "'";
    EXPECT_EQ(table.Entries().begin()->second, c.tag) << "line '" << c.line << "'";
  }
}

TEST(ConvTags, KeysInUnsignedByteOrderAndEqualKeysInFileOrder) {
  CConvTagTable table;
  table.ReadText("9:N.nine\r\n10:T.ten\nb:X.b2\n\xC3\xA9:U.e\nB:X.big\nb:X.b1\n10:T.ten2");
  std::vector<std::pair<std::string, std::string>> expected = {
      {"10", "T.ten"}, {"10", "T.ten2"}, {"9", "N.nine"},    {"B", "X.big"},
      {"b", "X.b2"},   {"b", "X.b1"},    {"\xC3\xA9", "U.e"}};
  EXPECT_EQ(EntriesOf(table), expected);
}

TEST(ConvTags, CountIsExactAndCaseSensitive) {
  CConvTagTable table;
  table.ReadText("Idle_Wallpaper:A.B.w.Image\nIdle_Wallpaper:A.C.w.Image\nidle_wallpaper:A.D.x");
  EXPECT_EQ(table.CountTags("Idle_Wallpaper"), 2);
  EXPECT_EQ(table.CountTags("idle_wallpaper"), 1);
  EXPECT_EQ(table.CountTags("IDLE_WALLPAPER"), 0);
  EXPECT_EQ(table.CountTags("Idle_Wallpaper "), 0);
}

TEST(ConvTags, NextTagWalksTheKeyInFileOrderAndStartsAgain) {
  CConvTagTable table;
  table.ReadText("k:T.one\nz:T.z\nk:T.two\nk:T.three\n");
  EXPECT_EQ(table.NextTag("k"), "T.one");
  EXPECT_EQ(table.NextTag("k"), "T.two");
  EXPECT_EQ(table.NextTag("k"), "T.three");
  EXPECT_EQ(table.NextTag("k"), "T.one");
  EXPECT_EQ(table.NextTag("z"), "T.z");
  EXPECT_EQ(table.NextTag("k"), "T.one") << "another key in between starts the walk again";
  EXPECT_EQ(table.NextTag("missing"), "");
}

TEST(ConvTags, ReadingASecondFileAddsToTheTable) {
  CTempFolder folder;
  std::string first = folder.WriteFile("a.zel", "k:T.a\n");
  std::string second = folder.WriteFile("b.zel", "k:T.b");
  CConvTagTable table;
  ASSERT_TRUE(table.ReadFile(first));
  ASSERT_TRUE(table.ReadFile(second));
  EXPECT_EQ(table.CountTags("k"), 2);
  EXPECT_FALSE(table.ReadFile(folder / "missing.zel"));
}

TEST(ConvTags, AFileThatCannotBeReadFailsAndAddsNothing) {
  CTempFolder folder;
  std::filesystem::create_directory(folder / "folder.zel");
  const struct {
    const char* label;
    std::string path;
  } cases[] = {
      {"a folder at the path", folder / "folder.zel"},
      // Opens, but its first read fails: nothing is mapped at address 0.
      {"a read error", "/proc/self/mem"},
  };
  for (const auto& c : cases) {
    CConvTagTable table;
    EXPECT_FALSE(table.ReadFile(c.path)) << c.label;
    EXPECT_TRUE(table.Entries().empty()) << c.label;
  }
}
