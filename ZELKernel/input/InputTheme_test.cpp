// Tests of the input theme: reading "config.spc" and the skin scheme, settings, colours, failures.
#include "input/InputTheme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "input/ArchiveExtractor.h"
#include "platform/HostPath.h"
#include "testing/OtherZipWriters.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// The declaration and its line feed take 39 characters, which the truncated case below relies on
// when it cuts the text.
std::string Spc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<spc>\n" + body + "\n</spc>\n";
}

// Six header lines, then the colour lines (the first of them is line 7).
std::string Col(const std::vector<std::string>& colorLines, const std::string& end = "\n") {
  std::string text = "Autumn scheme" + end;
  for (int i = 2; i <= 6; ++i) text += "header " + std::to_string(i) + end;
  for (const auto& line : colorLines) text += line + end;
  return text;
}

// The theme finds its skin scheme by the ".col" extension of a declared file; the key plays no
// part, and other tests here declare schemes under keys such as "s".
const char* kSkinRes = "<res key=\"Skin_Scheme\" file=\"skin.col\"/>";

// Tests that read once share this folder and theme. Tests that loop over cases build their own of
// each, since files written for one case would still be there for the next, and Clear does not
// drop settings.
class InputThemeTest : public ::testing::Test {
 protected:
  // Writes the files into the theme folder and reads the theme from it.
  bool ReadTheme(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) m_temp.WriteFile("theme/" + name, bytes);
    // Clear also empties the folder path, so it has to come before SetFolder; the other way round,
    // Read would not look in the theme folder.
    m_theme.Clear();
    m_theme.SetFolder(m_temp / "theme");
    return m_theme.Read();
  }

  CTempFolder m_temp;
  CInputTheme m_theme;
};

}  // namespace

// The skin scheme is itself a declared resource, so two resources are counted. The wallpaper is
// declared with a backslash and must come out with a slash, and colour 8 reads "-1" because its
// flag is 0, whatever its other numbers are.
TEST_F(InputThemeTest, ReadsTextsResourcesSettingsAndColours) {
  ASSERT_TRUE(ReadTheme({{"config.spc", Spc("<txt l=\"Title:\" t=\"Sunset \xC3\xA9t\xC3\xA9\"/>"
                                            "<txt l=\"Author:\" t=\"Ann\"/>"
                                            "<model n=\"N70\"/>"
                                            "<res key=\"Idle_Wallpaper\" file=\"img\\wall.jpg\"/>"
                                            "<res key=\"Skin_Scheme\" file=\"skin.col\"/>"
                                            "<set name=\"theme_type\" value=\"standard\"/>")},
                         {"skin.col", Col({"255 128 0 1", "1 2 3 0"})}}));

  EXPECT_EQ(m_theme.GetTitle(), "Sunset \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(m_theme.GetAuthor(), "Ann");
  EXPECT_EQ(m_theme.GetModel(), "N70");
  ASSERT_EQ(m_theme.m_resourceCount, 2);
  EXPECT_EQ(m_theme.GetResource(0)->GetKey(), "Idle_Wallpaper");
  EXPECT_EQ(m_theme.GetResource(0)->GetPath(), HostPath::Join(m_temp / "theme", "img/wall.jpg"));
  EXPECT_EQ(m_theme.GetResource(0)->GetRelativePath(), "img/wall.jpg");
  EXPECT_EQ(m_theme.GetSetting("theme_type"), "standard");
  EXPECT_EQ(m_theme.GetSkinScheme().GetName(), "Autumn scheme");
  EXPECT_EQ(m_theme.ColorText(7), "255,128,0");
  EXPECT_EQ(m_theme.ColorText(8), "-1");
}

// "Not found" for a skin scheme means that no declared resource ends in ".col", whatever lies on
// disk; a scheme that is declared but cannot be read is a reading problem instead.
TEST_F(InputThemeTest, ReportsEachReadingFailure) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    Failure key;
  };
  const std::string col = Col({"1 2 3 1"});
  // Cutting at 40 characters leaves the XML declaration, its line feed and a lone "<". Writing
  // "skin.col/inside" turns skin.col into a folder. The large scheme is 2 MiB of line feeds, twice
  // the limit, and is refused before any line becomes a colour. "skin.COL" exists on disk but
  // fails the case-sensitive match of the extension.
  const Case cases[] = {
      {"no description file", {{"skin.col", col}}, Failure::SpcFileNotFound},
      {"description file only in a sub-folder",
       {{"sub/config.spc", Spc(kSkinRes)}, {"skin.col", col}},
       Failure::SpcFileNotFound},
      {"empty description file", {{"config.spc", ""}}, Failure::SpcFileReadingProblem},
      {"truncated description file",
       {{"config.spc", Spc(kSkinRes).substr(0, 40)}},
       Failure::SpcFileReadingProblem},
      {"malformed description file",
       {{"config.spc", "<spc><res></spc>"}},
       Failure::SpcFileReadingProblem},
      {"no skin scheme declared",
       {{"config.spc", Spc("<res key=\"a\" file=\"a.jpg\"/>")}},
       Failure::SkinSchemeFileNotFound},
      {"skin scheme in upper case only",
       {{"config.spc", Spc("<res key=\"s\" file=\"skin.COL\"/>")}, {"skin.COL", col}},
       Failure::SkinSchemeFileNotFound},
      {"declared skin scheme missing",
       {{"config.spc", Spc(kSkinRes)}},
       Failure::SkinSchemeFileReadingProblem},
      {"skin scheme is a folder",
       {{"config.spc", Spc(kSkinRes)}, {"skin.col/inside", "x"}},
       Failure::SkinSchemeFileReadingProblem},
      {"skin scheme too large",
       {{"config.spc", Spc(kSkinRes)}, {"skin.col", std::string(2 * 1024 * 1024, '\n')}},
       Failure::SkinSchemeFileReadingProblem},
  };
  for (const Case& c : cases) {
    CTempFolder temp;
    for (const auto& [name, bytes] : c.files) temp.WriteFile("theme/" + name, bytes);
    CInputTheme theme;
    theme.SetFolder(temp / "theme");
    EXPECT_FALSE(theme.Read()) << c.name;
    // The id is the same for each of these failures, so the error text is what tells them apart.
    EXPECT_EQ(theme.m_error.id, ErrorInputTheme) << c.name;
    EXPECT_EQ(theme.GetErrorText(), RowOf(c.key).key) << c.name;
  }
}

// Read does not undo its work: the description is applied in full before the search for a skin
// scheme fails, so a false result can leave a partly filled theme.
TEST_F(InputThemeTest, KeepsWhatTheDescriptionSetBeforeTheSkinSchemeFailed) {
  EXPECT_FALSE(ReadTheme({{"config.spc", Spc("<headline t=\"kept\"/>")}}));
  EXPECT_EQ(m_theme.GetHeadline(), "kept");
}

// Resources are searched in the order of their declaration and the search stops at the first
// ".col"; the wallpaper before it is passed over and third.col is never read.
TEST_F(InputThemeTest, ReadsTheFirstDeclaredSkinScheme) {
  ASSERT_TRUE(ReadTheme({{"config.spc", Spc("<res key=\"a\" file=\"wall.jpg\"/>"
                                            "<res key=\"s\" file=\"second.col\"/>"
                                            "<res key=\"t\" file=\"third.col\"/>")},
                         {"second.col", Col({"2 2 2 1"})},
                         {"third.col", Col({"3 3 3 1"})}}));
  EXPECT_EQ(m_theme.ColorText(7), "2,2,2");
}

TEST_F(InputThemeTest, ReadsColourLines) {
  struct Case {
    const char* name;
    std::string line;
    int32_t red, green, blue, flag;
  };
  // Tokens are split at spaces alone, then each is read up to its first character that is not a
  // digit. With tabs the whole line is thus one token: it gives 10, and the three missing tokens
  // give 0. Likewise "3.5" gives 3 and "x9" gives 0. Numbers too large stop at the ends of the
  // 32-bit range, while 300 or -1 pass through unchanged as colour parts.
  const Case cases[] = {
      {"single spaces", "10 20 30 1", 10, 20, 30, 1},
      {"leading and repeated spaces", "  10   20 30 1", 10, 20, 30, 1},
      {"tabs do not separate", "10\t20\t30\t1", 10, 0, 0, 0},
      {"fewer than four numbers", "5 6", 5, 6, 0, 0},
      {"empty line", "", 0, 0, 0, 0},
      {"signs", "-5 +6 -0 2", -5, 6, 0, 2},
      {"no range check", "300 -1 256 7", 300, -1, 256, 7},
      {"digits up to the first other character", "12abc 3.5 x9 4", 12, 3, 0, 4},
      {"more than four tokens", "1 2 3 4 5 6", 1, 2, 3, 4},
      {"past the 32-bit range", "99999999999 -99999999999 0 1", INT32_MAX, INT32_MIN, 0, 1},
      {"carriage return inside", "1 2 3 1\r\r", 1, 2, 3, 1},
  };
  for (const Case& c : cases) {
    CTempFolder temp;
    temp.WriteFile("theme/config.spc", Spc(kSkinRes));
    temp.WriteFile("theme/skin.col", Col({c.line}));
    CInputTheme theme;
    theme.SetFolder(temp / "theme");
    ASSERT_TRUE(theme.Read()) << c.name;
    const ColorEntry* color = theme.GetSkinScheme().FindColor(7);
    // Even an empty line must give an entry, with all four numbers 0. The assertion also guards
    // the pointer used below.
    ASSERT_NE(color, nullptr) << c.name;
    EXPECT_EQ(color->red, c.red) << c.name;
    EXPECT_EQ(color->green, c.green) << c.name;
    EXPECT_EQ(color->blue, c.blue) << c.name;
    EXPECT_EQ(color->flag, c.flag) << c.name;
  }
}

TEST_F(InputThemeTest, CrlfAndLfSkinSchemesGiveTheSameColours) {
  for (const char* end : {"\n", "\r\n"}) {
    CTempFolder temp;
    temp.WriteFile("theme/config.spc", Spc(kSkinRes));
    temp.WriteFile("theme/skin.col", Col({"1 2 3 1", "4 5 6 1", "7 8 9 0"}, end));
    CInputTheme theme;
    theme.SetFolder(temp / "theme");
    ASSERT_TRUE(theme.Read());
    // The name shows best whether the carriage return is dropped, as it is the whole first line; a
    // number would stop at a stray one anyway.
    EXPECT_EQ(theme.GetSkinScheme().GetName(), "Autumn scheme");
    // An unset colour still counts, and the line end after the last line does not start a fourth.
    EXPECT_EQ(theme.GetSkinScheme().Count(), 3u);
    EXPECT_EQ(theme.ColorText(7), "1,2,3");
    EXPECT_EQ(theme.ColorText(8), "4,5,6");
    EXPECT_EQ(theme.ColorText(9), "-1");
  }
}

TEST_F(InputThemeTest, ColourNumbersAreLineNumbers) {
  ASSERT_TRUE(ReadTheme(
      {{"config.spc", Spc(kSkinRes)}, {"skin.col", Col({"0 0 0 0", "0 0 0 0", "9 99 199 1"})}}));
  EXPECT_EQ(m_theme.ColorText(9), "9,99,199");
  EXPECT_EQ(m_theme.ColorText(6), "-1");
  EXPECT_EQ(m_theme.ColorText(10), "-1");
  EXPECT_EQ(m_theme.ColorText(-1), "-1");
}

TEST_F(InputThemeTest, ShortSkinSchemesHaveNoColours) {
  for (const std::string& text : {std::string(), std::string("Name only"), Col({})}) {
    CTempFolder temp;
    temp.WriteFile("theme/config.spc", Spc(kSkinRes));
    temp.WriteFile("theme/skin.col", text);
    CInputTheme theme;
    theme.SetFolder(temp / "theme");
    EXPECT_TRUE(theme.Read()) << text;
    EXPECT_EQ(theme.GetSkinScheme().Count(), 0u) << text;
  }
}

TEST_F(InputThemeTest, TrailingEmptyLineAddsAnUnsetColour) {
  ASSERT_TRUE(ReadTheme({{"config.spc", Spc(kSkinRes)}, {"skin.col", Col({"1 1 1 1"}) + "\n"}}));
  EXPECT_EQ(m_theme.GetSkinScheme().Count(), 2u);
  const ColorEntry* last = m_theme.GetSkinScheme().FindColor(8);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->flag, 0);
  EXPECT_EQ(m_theme.ColorText(8), "-1");
}

TEST_F(InputThemeTest, LastLineWithoutLineFeedIsAColour) {
  ASSERT_TRUE(
      ReadTheme({{"config.spc", Spc(kSkinRes)}, {"skin.col", Col({"1 1 1 1"}) + "2 2 2 1"}}));
  EXPECT_EQ(m_theme.ColorText(8), "2,2,2");
}

// Names are compared exactly, case included. Settings of the same name are all stored and the
// first one added wins. A setting with an empty value cannot be told from a missing one by
// GetSetting.
TEST_F(InputThemeTest, FindsSettingsByExactName) {
  m_theme.AddSetting("theme_type", "standard");
  m_theme.AddSetting("theme_type", "normal");
  m_theme.AddSetting("other", "");

  EXPECT_EQ(m_theme.GetSetting("theme_type"), "standard");
  EXPECT_EQ(m_theme.GetSetting("Theme_Type"), "");
  EXPECT_EQ(m_theme.GetSetting("theme_typ"), "");
  EXPECT_EQ(m_theme.GetSetting("missing"), "");
  EXPECT_EQ(CInputTheme().GetSetting("theme_type"), "");
}

// Nothing is read from disk, so the folder need not exist. It must be set before the resources are
// added, because each path is joined to it at that moment.
TEST_F(InputThemeTest, KeyedResourcesLieInTheFolder) {
  m_theme.SetFolder("/work/NTheme");
  m_theme.AddKeyedResource("tones\\ring.mid", "standard_ringtone");
  m_theme.AddKeyedResource("wall.jpg", "Idle_Wallpaper");

  ASSERT_EQ(m_theme.m_resourceCount, 2);
  EXPECT_EQ(m_theme.GetResource(0)->GetPath(), HostPath::Join("/work/NTheme", "tones/ring.mid"));
  EXPECT_EQ(m_theme.GetResource(0)->GetRelativePath(), "tones/ring.mid");
  EXPECT_EQ(m_theme.GetResource(0)->GetFileName(), "ring.mid");
  EXPECT_EQ(m_theme.GetResource(0)->GetKey(), "standard_ringtone");
  EXPECT_EQ(m_theme.GetResource(1)->GetKey(), "Idle_Wallpaper");
}

// The folder is emptied as well, so it has to be set again before the next Read. As settings stay
// and the first match wins, a value from before Clear takes precedence over one of the same name
// added later.
TEST_F(InputThemeTest, ClearEmptiesColoursAndResourcesButKeepsSettingsAndModel) {
  ASSERT_TRUE(ReadTheme({{"config.spc", Spc(std::string(kSkinRes) +
                                            "<model n=\"N70\"/><set name=\"k\" value=\"v\"/>")},
                         {"skin.col", Col({"1 1 1 1"})}}));
  m_theme.Clear();

  EXPECT_EQ(m_theme.m_resourceCount, 0);
  EXPECT_EQ(m_theme.GetSkinScheme().Count(), 0u);
  EXPECT_EQ(m_theme.ColorText(7), "-1");
  EXPECT_EQ(m_theme.GetFolder(), "");
  EXPECT_EQ(m_theme.GetModel(), "N70");
  EXPECT_EQ(m_theme.GetSetting("k"), "v");
}

TEST_F(InputThemeTest, WriteIsNotSupported) {
  // Write sets the error text but leaves the id alone; a value from elsewhere is put there first
  // so that a change would show.
  m_theme.m_error.id = ErrorNdtNotUnzipped;
  EXPECT_FALSE(m_theme.Write());
  EXPECT_EQ(m_theme.GetErrorText(), "ZEL_MSG_Function_not_implemented");
  EXPECT_EQ(m_theme.m_error.id, ErrorNdtNotUnzipped);
}

// Runs the whole path for each writer: pack, extract, then read the theme from the extracted
// folder. The text element names its attributes a and b here, where the first test has l and t,
// and the title is found either way.
TEST_F(InputThemeTest, ReadsPackagesFromEveryWriter) {
  std::vector<ZipFixtureEntry> entries = {
      {"config.spc", Spc("<txt a=\"Title:\" b=\"Caf\xC3\xA9\"/>"
                         "<res key=\"Idle_Wallpaper\" file=\"images\\idle.jpg\"/>"
                         "<res key=\"Skin_Scheme\" file=\"scheme/skin.col\"/>"
                         "<set name=\"theme_type\" value=\"normal\"/>")},
      {"images/idle.jpg", std::string(3000, 'j')},
      {"scheme/skin.col", Col({"10 20 30 1", "0 0 0 0", "7 7 7 1"}, "\r\n")},
  };
  std::vector<ZipFixtureWriter> cases = {
      {"minizip", WriteZipFixture},
      {"zip64 fields only", WriteZipWithZip64FieldsOnly},
  };
  // The writers of other programs join the two fixed ones, so all go through the same checks.
  for (ZipFixtureWriter& writer : OtherProgramsZipWriters()) cases.push_back(std::move(writer));
  for (const ZipFixtureWriter& c : cases) {
    CTempFolder temp;
    std::string package = temp / "theme.nth";
    ASSERT_TRUE(c.write(package, entries)) << c.name;
    ASSERT_TRUE(CArchiveExtractor(package).ExtractAll(temp / "NTheme")) << c.name;
    CInputTheme theme;
    theme.SetFolder(temp / "NTheme");
    ASSERT_TRUE(theme.Read()) << c.name << ": " << theme.GetErrorText();
    EXPECT_EQ(theme.GetTitle(), "Caf\xC3\xA9") << c.name;
    ASSERT_EQ(theme.m_resourceCount, 2) << c.name;
    // The description says "images\idle.jpg" and the entry is stored as "images/idle.jpg"; reading
    // the bytes back proves that the normalized path names the extracted file.
    EXPECT_EQ(ReadFileBytes(theme.GetResource(0)->GetPath()), std::string(3000, 'j')) << c.name;
    EXPECT_EQ(theme.GetSetting("theme_type"), "normal") << c.name;
    EXPECT_EQ(theme.ColorText(7), "10,20,30") << c.name;
    EXPECT_EQ(theme.ColorText(8), "-1") << c.name;
    EXPECT_EQ(theme.ColorText(9), "7,7,7") << c.name;
  }
}
