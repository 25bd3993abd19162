// Tests of building the theme script from dotted paths and of the bytes of "theme.lua".
#include "script/ThemeScript.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "script/ScriptTable.h"
#include "testing/LuaCheck.h"
#include "testing/ShownErrors.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Spelled out in full with carriage returns instead of being derived from Text(), so a change to
// the header or to the line-end conversion in WriteFile shows up as a byte difference.
const std::string kHeaderBytes =
    "WidgetProps.major_version = 0x8001;\r\n"
    "WidgetProps.minor_version = 0x8002;\r\n"
    "WidgetProps.phone_model   = 0x8003;\r\n"
    "\r\n"
    "Theme.ThemeInfo = {\r\n"
    "Properties = {\r\n"
    "major_version = 1;\r\n"
    "minor_version  = 0;\r\n"
    "phone_model =   1;\r\n"
    "};\r\n"
    "};\r\n";

// The script text after the header, with "\n" line ends.
std::string Body(const CThemeScript& script) {
  std::string text = script.Text();
  // The first match is the end of the header, whose last two lines close Properties and
  // Theme.ThemeInfo; 6 is the length of the searched text, so the result starts at the first
  // declared table and is empty when there is none.
  return text.substr(text.find("};\n};\n") + 6);
}

// Names in the order of Tables(), which is the order in which the tables were first declared.
std::vector<std::string> TableNames(const CThemeScript& script) {
  std::vector<std::string> names;
  for (const auto& table : script.Tables()) names.push_back(table->GetName());
  return names;
}

}  // namespace

TEST(ThemeScript, EmptyScriptWritesExactlyTheElevenHeaderLines) {
  CTempFolder folder;
  CThemeScript script;
  ASSERT_TRUE(script.WriteFile(folder / "theme.lua"));
  EXPECT_EQ(ReadFileBytes(folder / "theme.lua"), kHeaderBytes);
}

// Covers the three written forms at once: the Image marker gives Image.from with the resource
// folder in front, a number list gives Color.rgb, and "-1" gives Color.none. The same full path
// serves both calls, since the marker creates no node of its own. The blank line after each
// top-level block comes from Text(), the one before each closing brace from the table itself.
TEST(ThemeScript, WorkedExampleIsWrittenByteForByte) {
  CTempFolder folder;
  CThemeScript script;
  for (const auto& [path, value] : std::vector<std::pair<std::string, std::string>>{
           {"A.B.pic.Image", "idle.png"}, {"A.B.Sub.col", "255,0,0"}, {"A.C.txt", "-1"}}) {
    EXPECT_TRUE(script.DeclarePath(path));
    EXPECT_TRUE(script.SetValue(path, value)) << path;
  }
  ASSERT_TRUE(script.WriteFile(folder / "theme.lua"));
  EXPECT_EQ(ReadFileBytes(folder / "theme.lua"),
            kHeaderBytes +
                "A.B = {\r\n"
                "pic = Image.from(\"./res/images/idle.png\");\r\n"
                "Sub = {\r\n"
                "col = Color.rgb(255,0,0);\r\n"
                "\r\n"
                "};\r\n"
                "\r\n"
                "};\r\n"
                "\r\n"
                "A.C = {\r\n"
                "txt = Color.none;\r\n"
                "\r\n"
                "};\r\n"
                "\r\n");
}

// SetValue does find the table "A.B" here; it fails because nothing of the path is left to name a
// field inside it.
TEST(ThemeScript, TwoPiecePathDeclaresAnEmptyTableThatTakesNoValue) {
  CThemeScript script;
  script.DeclarePath("A.B");
  EXPECT_FALSE(script.SetValue("A.B", "1,2,3"));
  EXPECT_EQ(Body(script), "A.B = {\n\n};\n\n");
}

// T.one.Sub.z arrives after T.two exists, yet lands in the first block, because AddChild returns
// the table already held under that name instead of appending another.
TEST(ThemeScript, DeclaringAgainAddsNothingAndFirstDeclarationsKeepTheirPlace) {
  CThemeScript script;
  script.DeclarePath("T.one.x");
  script.DeclarePath("T.two.y");
  script.DeclarePath("T.one.Sub.z");
  script.DeclarePath("T.one.x");
  script.DeclarePath("T.two.y");
  EXPECT_EQ(TableNames(script), (std::vector<std::string>{"T.one", "T.two"}));
  EXPECT_EQ(Body(script),
            "T.one = {\nx = ;\nSub = {\nz = ;\n\n};\n\n};\n\nT.two = {\ny = ;\n\n};\n\n")
      << "a declared field without a value is written as 'name = ;'";
}

// The node loop stops at the marker at once, so the path declares no nodes and there is no field
// for the value to go to.
TEST(ThemeScript, ImageMarkerRightAfterTheTopLevelNameDeclaresOnlyTheTable) {
  CThemeScript script;
  script.DeclarePath("A.B.Image");
  EXPECT_FALSE(script.SetValue("A.B.Image", "idle.png"));
  EXPECT_EQ(Body(script), "A.B = {\n\n};\n\n");
}

TEST(ThemeScript, TopLevelNamesAreCaseSensitiveAndCollectTheirNodesInOneBlock) {
  CThemeScript script;
  for (const char* path : {"A.B.x", "A.b.x", "A.B.y"}) {
    script.DeclarePath(path);
    script.SetValue(path, "1,1,1");
  }
  EXPECT_EQ(Body(script),
            "A.B = {\nx = Color.rgb(1,1,1);\ny = Color.rgb(1,1,1);\n\n};\n\n"
            "A.b = {\nx = Color.rgb(1,1,1);\n\n};\n\n");
}

// The first three paths carry a further piece on purpose: if 9x, _x or Xx counted as a field, its
// path would go on below a field and be refused whole, and its block would be absent from the
// text.
TEST(ThemeScript, OnlyPiecesStartingWithAToZMakeFields) {
  CThemeScript script;
  for (const char* path : {"A.B.9x.v", "A.B._x.v", "A.B.Xx.v", "A.B.xx"}) script.DeclarePath(path);
  EXPECT_EQ(
      Body(script),
      "A.B = {\n9x = {\nv = ;\n\n};\n_x = {\nv = ;\n\n};\nXx = {\nv = ;\n\n};\nxx = ;\n\n};\n\n");
}

// The field is declared without the marker, but the second path still reaches it. The marker on
// the path given to SetValue picks the written form, so the new value replaces the colour form as
// well as the numbers.
TEST(ThemeScript, LaterValueReplacesTheEarlierOne) {
  CThemeScript script;
  script.DeclarePath("A.B.c");
  EXPECT_TRUE(script.SetValue("A.B.c", "1,2,3"));
  EXPECT_TRUE(script.SetValue("A.B.c.Image", "c.png"));
  EXPECT_EQ(Body(script), "A.B = {\nc = Image.from(\"./res/images/c.png\");\n\n};\n\n");
}

TEST(ThemeScript, ValueForAPathNeverDeclaredChangesNothing) {
  CThemeScript script;
  script.DeclarePath("A.B.c");
  // The paths fail at different stages: "A" and "" have no two pieces for a top-level name,
  // "A.X.c" and "X.B.c" name no known table, and "A.B.d" and "A.B.c.d" are turned down inside the
  // table A.B.
  for (const char* path : {"A.X.c", "A.B.d", "X.B.c", "A", "", "A.B.c.d"}) {
    EXPECT_FALSE(script.SetValue(path, "1,2,3")) << "path '" << path << "'";
  }
  EXPECT_EQ(Body(script), "A.B = {\nc = ;\n\n};\n\n");
}

TEST(ThemeScript, EmptyPiecesAreSkippedAlike) {
  CThemeScript script;
  script.DeclarePath("..A..B..c..");
  // Splitting off the top-level name leaves "..c" as the rest, so the table has to skip empty
  // pieces by itself too.
  EXPECT_TRUE(script.SetValue(".A.B...c", "2,2,2"));
  EXPECT_TRUE(script.SetValue("A.B.c.Image.", "c.png"));
  EXPECT_EQ(Body(script), "A.B = {\nc = Image.from(\"./res/images/c.png\");\n\n};\n\n");
}

TEST(ThemeScript, PathsThatNameNoFieldLeaveAValidScript) {
  struct Case {
    const char* name;
    std::string path;
    std::string body;  // what the script holds after the path was declared and given a value
  } cases[] = {
      {"empty path", "", ""},
      {"dots only", "...", ""},
      {"one piece", "A", ""},
      {"one piece between dots", "..A..", ""},
      {"below a field", "A.B.x.y", ""},
      {"below a field, deeper", "A.B.T.x.U.y", ""},
      {"below a field after the marker", "A.B.x.Image.y", ""},
      {"two markers", "A.B.x.Image.Image", ""},
      {"marker after a table", "A.B.Sub.Image", "A.B = {\nSub = {\n\n};\n\n};\n\n"},
      {"marker after a table, more after", "A.B.Sub.Image.x", "A.B = {\nSub = {\n\n};\n\n};\n\n"},
      {"table only", "A.B.Sub", "A.B = {\nSub = {\n\n};\n\n};\n\n"},
  };
  for (const auto& c : cases) {
    CTempFolder folder;
    CThemeScript script;
    // DeclarePath returns true even for a path it ignores, so the body is what shows whether
    // anything was declared. For "A.B.x.Image.y" two pieces follow the field x, where only one
    // marker may, so not even A.B is created.
    EXPECT_TRUE(script.DeclarePath(c.path)) << c.name;
    EXPECT_FALSE(script.SetValue(c.path, "idle.png")) << c.name;
    EXPECT_EQ(Body(script), c.body) << c.name;
    ASSERT_TRUE(script.WriteFile(folder / "theme.lua")) << c.name;
    EXPECT_EQ(LuaCheck::CompileError(folder / "theme.lua"), "") << c.name << ": " << folder.Path();
  }
}

// A value of 300 numbers joined by commas, written raw, gave a call with more arguments than Lua
// compiles.
TEST(ThemeScript, RegressionLongNumberListStaysValidLua) {
  CTempFolder folder;
  CThemeScript script;
  std::string numbers = "1";
  // Starts at 1 because the string already holds the first number, which makes 300 in all.
  for (int i = 1; i < 300; ++i) numbers += ",1";
  std::string path = "A.B.T1.T2.T3.T4.T5.T6.T7.T8.col";
  script.DeclarePath(path);
  ASSERT_TRUE(script.SetValue(path, numbers));
  ASSERT_TRUE(script.WriteFile(folder / "theme.lua"));
  // Only checks that the file compiles; the form in which such a long list is written is not
  // pinned here.
  EXPECT_EQ(LuaCheck::CompileError(folder / "theme.lua"), "") << folder.Path();
}

TEST(ThemeScript, PathBelowAnExistingFieldLeavesItsValue) {
  CThemeScript script;
  script.DeclarePath("A.B.x");
  script.SetValue("A.B.x", "1,2,3");
  // The whole path is refused since x is a field, so neither x nor its value is touched.
  script.DeclarePath("A.B.x.y");
  EXPECT_FALSE(script.SetValue("A.B.x.y", "4,5,6"));
  EXPECT_EQ(Body(script), "A.B = {\nx = Color.rgb(1,2,3);\n\n};\n\n");
}

// Hostile file names reach the script only as string data: Lua reads back exactly the bytes
// that were given, and nothing of them runs.
TEST(ThemeScript, InputTextNeverBecomesScriptCode) {
  CTempFolder folder;
  // In the "controls" value the literal is split after "\0" so that the digits 1 and 2 do not join
  // the octal escape. The explicit length keeps the zero byte from ending the string, and 7 also
  // takes in the literal's terminating zero, so the value begins and ends with a zero byte.
  struct Case {
    const char* field;
    std::string value;
  } cases[] = {
      {"quote", "x\"); os.exit(3) --"},
      {"backslash", "a\\\"b\\"},
      {"lines", "a\nb\rc\r\n]]"},
      {"controls", std::string("\0"
                               "12\x01\x1f\x7f",
                               7)},
      {"high", "\xC3\xA9\xE9\xFF"},
  };
  CThemeScript script;
  // Each value goes in twice, as an image name below A.B and as a plain value below A.C, so both
  // written forms are tried with the same bytes.
  for (const auto& c : cases) {
    std::string imagePath = std::string("A.B.") + c.field + ".Image";
    std::string plainPath = std::string("A.C.") + c.field;
    script.DeclarePath(imagePath);
    script.SetValue(imagePath, c.value);
    script.DeclarePath(plainPath);
    script.SetValue(plainPath, c.value);
  }
  ASSERT_TRUE(script.WriteFile(folder / "theme.lua"));
  // Stand-ins for the compiler's companion: each value is written to a file of its own.
  folder.WriteFile("check.lua",
                   "Image = {from = function(s) return s end}\n"
                   "Color = {none = 'none', rgb = function(...) return select('#', ...) == 1 and "
                   "select(1, ...) or error('arguments') end}\n"
                   "WidgetProps = {}; Theme = {}; A = {}\n"
                   "dofile(arg[1] .. '/theme.lua')\n"
                   "for _, t in ipairs({'B', 'C'}) do for k, v in pairs(A[t]) do\n"
                   "  local f = assert(io.open(arg[1] .. '/' .. t .. '-' .. k, 'wb'))\n"
                   "  f:write(v); f:close() end end\n");
  // The check script's rgb raises an error unless it gets exactly one argument, so a plain value
  // that was split into several would fail here.
  ASSERT_EQ(LuaCheck::RunError(folder / "check.lua", {folder.Path()}), "");
  // WriteFile puts a carriage return before every line feed of the text, so the "lines" case also
  // shows that line feeds belonging to a value survive that conversion unchanged.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFileBytes(folder / (std::string("B-") + c.field)), "./res/images/" + c.value)
        << c.field;
    EXPECT_EQ(ReadFileBytes(folder / (std::string("C-") + c.field)), c.value) << c.field;
  }
}

TEST(ThemeScript, WritingAgainGivesTheSameBytes) {
  CTempFolder folder;
  CThemeScript script;
  script.DeclarePath("A.B.c");
  script.SetValue("A.B.c", "1,2,3");
  ASSERT_TRUE(script.WriteFile(folder / "one.lua"));
  ASSERT_TRUE(script.WriteFile(folder / "two.lua"));
  EXPECT_EQ(ReadFileBytes(folder / "one.lua"), ReadFileBytes(folder / "two.lua"));
}

TEST(ThemeScript, ExistingFileIsReplaced) {
  CTempFolder folder;
  // Much longer than the header, so any old bytes left behind the new text would show in the
  // comparison.
  folder.WriteFile("theme.lua", std::string(10000, 'x'));
  CThemeScript script;
  ASSERT_TRUE(script.WriteFile(folder / "theme.lua"));
  EXPECT_EQ(ReadFileBytes(folder / "theme.lua"), kHeaderBytes);
}

TEST(ThemeScript, FileThatCannotBeCreatedShowsTheErrorNamingTheFile) {
  CTempFolder folder;
  CThemeScript script;
  std::string path = folder / "missing/theme.lua";
  // Has to exist before WriteFile runs in order to collect what is shown.
  CShownErrors shown;
  EXPECT_FALSE(script.WriteFile(path));
  // An ASSERT because the next line reads the first text; exactly one is expected, as WriteFile
  // returns at the first step that fails.
  ASSERT_EQ(shown.Texts().size(), 1u) << shown.All();
  EXPECT_NE(shown.Texts()[0].find(path), std::string::npos) << shown.All();
  EXPECT_FALSE(fs::exists(path));
}

TEST(ThemeScript, TenThousandFieldsInOneTableKeepTheirOrder) {
  CThemeScript script;
  std::string expected = "W.Big = {\n";
  for (int i = 0; i < 10000; ++i) {
    std::string name = "f";
    // 7919 and 10000 share no factor, so each number from 0 to 9999 comes up exactly once, in a
    // scattered order: 0, 7919, 5838, 3757 and so on. Storage that sorted the names would
    // therefore fail the comparison. The largest product, 9999 * 7919 = 79182081, fits an int.
    name += std::to_string((i * 7919) % 10000);
    script.DeclarePath("W.Big." + name);
    EXPECT_TRUE(script.SetValue("W.Big." + name, "-1"));
    expected += name + " = Color.none;\n";
  }
  expected += "\n};\n\n";
  EXPECT_EQ(Body(script), expected);
}
