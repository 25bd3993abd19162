// Tests of the output theme: theme kind, file base name, script operations and related URIs.
#include "script/OutputTheme.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/ShownErrors.h"
#include "testing/TempFolder.h"

// Checks what the output theme derives from its inputs: a kind from a type word, a file base name
// from a title, a reordered URI list, and script text from paths and values. The text rules are
// tested with tables whose failure messages show the input. A script path has to be declared
// before it can take a value, and the tests keep that order.
TEST(OutputTheme, ThemeKindComesFromTheExactTypeWord) {
  COutputTheme theme;
  EXPECT_EQ(theme.GetThemeKind(), kThemeKindUnset);
  struct Case {
    std::string word;
    int32_t kind;
  } steps[] = {{"", kThemeKindUnset}, {"Standard", kThemeKindUnset},
               {"standard", 1},       {"standard ", 1},
               {"normal", 0},         {"NORMAL", 0},
               {"standard", 1},       {"other", 1}};
  // One theme goes through all steps, so an unrecognised word must leave the kind of the step
  // before: "standard " keeps 1 and "NORMAL" keeps 0.
  for (const auto& step : steps) {
    theme.SetThemeKind(step.word);
    EXPECT_EQ(theme.GetThemeKind(), step.kind) << "after '" << step.word << "'";
  }
}

TEST(OutputTheme, FileBaseNameDropsSpacesAndBadCharactersAndLowersAsciiLetters) {
  // The NUL case passes its length, 8, because a plain literal would end after "nul". The control
  // codes stand in a literal of their own, since the hex escape would otherwise take in the "c" of
  // "ctl".
  struct Case {
    std::string title;
    std::string baseName;
  } cases[] = {
      {"My Blue Theme", "mybluetheme"},
      {"  A B  ", "ab"},
      {"", ""},
      {"a\\b:c", "abc"},
      {"tab\there", "tabhere"},
      {"x/y*z?\"<>|w", "xyzw"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"\x01\x1f"
       "ctl",
       "ctl"},
      {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
      {"Caf\xC9", "caf\xC9"},
      {"Dots.And-Dash_Under", "dots.and-dash_under"},
  };
  for (const auto& c : cases) {
    COutputTheme theme;
    theme.SetTitle(c.title);
    EXPECT_EQ(theme.GetTitle(), c.title);
    EXPECT_EQ(theme.GetFileBaseName(), c.baseName) << "title '" << c.title << "'";
  }
}

TEST(OutputTheme, RelatedUrisAreAppendedAfterACommaEach) {
  COutputTheme theme;
  EXPECT_EQ(theme.GetRelatedUris(), "");
  theme.AppendRelatedUri("x");
  EXPECT_EQ(theme.GetRelatedUris(), ",x");
  theme.AppendRelatedUri("y");
  EXPECT_EQ(theme.GetRelatedUris(), ",x,y");
}

TEST(OutputTheme, MoveSkinUriFirst) {
  // The list is cut and its two parts swapped. ",a,n-skin-bar,c" is cut at 3, which gives
  // "n-skin-bar,c", a joining comma and ",a,", less the last comma. So "c" moves along with the
  // skin, and the double comma comes from the list's leading one. A marker in the first element
  // gives cut 0 and leaves the list as it was.
  struct Case {
    std::vector<std::string> uris;  // appended in this order
    std::string after;
  } cases[] = {
      {{"a", "b", "n-skin-bar"}, "n-skin-bar,,a,b"},
      {{"n-skin-bar", "c"}, ",n-skin-bar,c"},
      {{"a", "n-skin-bar", "c"}, "n-skin-bar,c,,a"},
      {{"a", "b"}, ",a,b"},
      {{"n-skin-bar"}, ",n-skin-bar"},
      {{"n-skin-bar2", "n-skin-bar"}, "n-skin-bar,,n-skin-bar2"},
      {{"n-skin-bar2"}, ",n-skin-bar2"},
      {{"a", "", "n-skin-bar"}, ",n-skin-bar,,a"},
      {{"a", "-skin-bar-skin-bar"}, "-skin-bar-skin-bar,,a"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    COutputTheme theme;
    std::string before;
    for (const auto& uri : c.uris) {
      theme.AppendRelatedUri(uri);
      before += "," + uri;
    }
    theme.MoveSkinUriFirst();
    EXPECT_EQ(theme.GetRelatedUris(), c.after) << "list '" << before << "'";
  }
}

TEST(OutputTheme, ScriptOperationsReachTheScript) {
  COutputTheme theme;
  EXPECT_TRUE(theme.DeclareScriptPath("A.B.pic.Image"));
  EXPECT_TRUE(theme.SetScriptValue("A.B.pic.Image", "idle.png"));
  // This path was never declared, and setting a value does not create the field.
  EXPECT_FALSE(theme.SetScriptValue("A.B.other", "1,2,3"));
  std::string text = theme.GetScript().Text();
  EXPECT_NE(text.find("A.B = {\npic = Image.from(\"./res/images/idle.png\");\n\n};\n"),
            std::string::npos);
}

TEST(OutputTheme, ThemeScriptIsWrittenIntoTheFolder) {
  CTempFolder folder;
  COutputTheme theme;
  theme.DeclareScriptPath("A.C.txt");
  theme.SetScriptValue("A.C.txt", "-1");
  ASSERT_TRUE(theme.WriteThemeScript(folder / "theme.lua"));
  std::string bytes = ReadFileBytes(folder / "theme.lua");
  // The file has "\r\n" where Text() has "\n", and the colour "-1" becomes Color.none instead of a
  // Color.rgb call.
  EXPECT_NE(bytes.find("\r\nA.C = {\r\ntxt = Color.none;\r\n\r\n};\r\n\r\n"), std::string::npos);
}

TEST(OutputTheme, ThemeScriptInAMissingFolderFails) {
  CTempFolder folder;
  COutputTheme theme;
  CShownErrors shown;
  EXPECT_FALSE(theme.WriteThemeScript(folder / "missing/theme.lua"));
  EXPECT_NE(shown.All().find(folder / "missing/theme.lua"), std::string::npos) << shown.All();
}

TEST(OutputTheme, ReadAndWriteSlots) {
  COutputTheme theme;
  EXPECT_FALSE(theme.Read());
  EXPECT_TRUE(theme.Write());
}
