// Tests of the compile steps: what reaches the skin tree, what is refused, and the warnings.
#include "SkinCompiler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TestScripts.h"
#include "platform/HostPath.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;

// Compiles small Lua scripts together with the companion file that THEMEC_SOURCE_COMPANION names,
// then checks the skin tree, the error text or the warnings. The fixture puts two image files in a
// temporary folder and works from inside it, so the relative image paths in the scripts resolve
// there. Scripts are written as theme.lua, the name the expected messages carry. One compiler
// serves every compile of a test, so warnings can be read after a helper returns, and state left
// over from an earlier compile would show.
class SkinCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plain text will do as content: compiling checks the image files but does not decode them.
    m_folder.WriteFile("res/images/idle.png", "idle image bytes");
    m_folder.WriteFile("res/images/clock.png", "clock image bytes");
    // A fatal failure in SetUp keeps the test body from running, so no script is compiled from the
    // wrong folder.
    ASSERT_TRUE(m_here.Entered());
  }

  bool Compile(const std::string& script, CSkin& skin, std::string& error) {
    std::string path = m_folder.WriteFile("theme.lua", script);
    return m_compiler.Compile(THEMEC_SOURCE_COMPANION, path, skin, error);
  }

  CSkin CompileOk(const std::string& script) {
    CSkin skin;
    std::string error;
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks work only in functions
    // returning void. After a failure the test goes on with an incomplete skin.
    EXPECT_TRUE(Compile(script, skin, error)) << error;
    return skin;
  }

  std::string CompileError(const std::string& script) {
    CSkin skin;
    std::string error;
    EXPECT_FALSE(Compile(script, skin, error)) << "the script compiled:\n" << script;
    return error;
  }

  // Must stay declared before m_here, which is built from its path; in the reverse order of
  // destruction m_here then goes before the folder does.
  CTempFolder m_folder;
  CScopedCurrentFolder m_here{m_folder.Path()};
  CSkinCompiler m_compiler;
};

std::vector<std::string> FieldPaths(const CSkin& skin) {
  std::vector<std::string> paths;
  skin.ForEachField([&](const std::string& path, const CSkin::Node&) { paths.push_back(path); });
  return paths;
}

const CSkin::Node& At(const CSkin& skin, const std::string& path) {
  static const CSkin::Node missing{CSkin::Kind::Table, -999, "missing", {}, 0, {}};
  const CSkin::Node* node = skin.Find(path);
  EXPECT_NE(node, nullptr) << path;
  return node != nullptr ? *node : missing;
}

TEST_F(SkinCompilerTest, KernelScriptGivesExactlyTheAssignedFields) {
  CSkin skin = CompileOk(KernelScript());
  // The order matters: children ascend by byte value, so upper case comes before lower case and
  // Background.Clock precedes Background.image.
  std::vector<std::string> expected = {"IdleScreen.Background.Clock.color",
                                       "IdleScreen.Background.image",
                                       "MainMenu.List.text",
                                       "Theme.ThemeInfo.Properties.major_version",
                                       "Theme.ThemeInfo.Properties.minor_version",
                                       "Theme.ThemeInfo.Properties.phone_model",
                                       "WidgetProps.major_version",
                                       "WidgetProps.minor_version",
                                       "WidgetProps.phone_model"};
  EXPECT_EQ(FieldPaths(skin), expected);

  // WidgetProps and Theme.ThemeInfo.Properties share field names but hold different numbers, so
  // mixing up the two tables would show here.
  EXPECT_EQ(At(skin, "WidgetProps.major_version").integer, 0x8001);
  EXPECT_EQ(At(skin, "WidgetProps.minor_version").integer, 0x8002);
  EXPECT_EQ(At(skin, "WidgetProps.phone_model").integer, 0x8003);
  EXPECT_EQ(At(skin, "Theme.ThemeInfo.Properties.major_version").integer, 1);
  EXPECT_EQ(At(skin, "Theme.ThemeInfo.Properties.minor_version").integer, 0);
  EXPECT_EQ(At(skin, "Theme.ThemeInfo.Properties.phone_model").kind, CSkin::Kind::Int);

  const CSkin::Node& image = At(skin, "IdleScreen.Background.image");
  EXPECT_EQ(image.kind, CSkin::Kind::Image);
  EXPECT_EQ(image.text, "./res/images/idle.png");
  const CSkin::Node& color = At(skin, "IdleScreen.Background.Clock.color");
  EXPECT_EQ(color.kind, CSkin::Kind::Rgb);
  EXPECT_EQ(color.rgb, (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(At(skin, "MainMenu.List.text").kind, CSkin::Kind::None);
}

TEST_F(SkinCompilerTest, CompanionNamesStayOutOfTheSkin) {
  // A Lua local never becomes a global, so the added helper must not appear among the top-level
  // names either.
  CSkin skin = CompileOk(KernelScript() + "local helper = 1\r\n");
  std::vector<std::string> topLevel;
  for (const auto& entry : skin.root.children) topLevel.push_back(entry.name);
  EXPECT_EQ(topLevel, (std::vector<std::string>{"IdleScreen", "MainMenu", "Theme", "WidgetProps"}));
}

TEST_F(SkinCompilerTest, EveryValueKindIsKept) {
  CSkin skin = CompileOk(
      "A.B = {\n"
      "count = -42;\n"
      "eight = 2^3;\n"
      "big = 0x7fffffffffffffff;\n"
      "label = \"caf\\xc3\\xa9 \\0 end\";\n"
      "on = true;\n"
      "off = false;\n"
      "Deep = { Deeper = { leaf = Color.rgb(1, 2.0, 3) } };\n"
      "};\n"
      "top = 7\n");
  EXPECT_EQ(At(skin, "A.B.count").integer, -42);
  // In Lua 2^3 is the float 8.0; a float with a whole value must arrive as an Int.
  EXPECT_EQ(At(skin, "A.B.eight").kind, CSkin::Kind::Int);
  EXPECT_EQ(At(skin, "A.B.eight").integer, 8);
  // Fails if the integer passes through a double on the way, since 2^63 - 1 would round to 2^63.
  EXPECT_EQ(At(skin, "A.B.big").integer, INT64_MAX);
  EXPECT_EQ(At(skin, "A.B.label").kind, CSkin::Kind::String);
  // The length is given because the text holds a zero byte: 3 bytes for "caf", 2 for the accented
  // letter, 3 for space, zero and space, 3 for "end", 11 in all.
  EXPECT_EQ(At(skin, "A.B.label").text, std::string("caf\xc3\xa9 \0 end", 11));
  EXPECT_EQ(At(skin, "A.B.on").kind, CSkin::Kind::Bool);
  EXPECT_EQ(At(skin, "A.B.on").integer, 1);
  EXPECT_EQ(At(skin, "A.B.off").integer, 0);
  EXPECT_EQ(At(skin, "A.B.Deep.Deeper.leaf").rgb, (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(At(skin, "top").integer, 7);
}

TEST_F(SkinCompilerTest, EachImageIsListedOnceInPathOrder) {
  // Three fields name two distinct paths, and the script assigns Z.Y before A.B so that script
  // order and tree order differ.
  CSkin skin = CompileOk(
      "Z.Y = { b = Image.from(\"./res/images/idle.png\") }\n"
      "A.B = { a = Image.from(\"./res/images/idle.png\"), c = "
      "Image.from('res\\\\images\\\\clock.png') }\n");
  ASSERT_EQ(skin.images.size(), 2u);
  // Sorts first because '.' (0x2e) is below 'r' (0x72).
  EXPECT_EQ(skin.images[0].path, "./res/images/idle.png");
  // The first user is the first in tree order, not the field the script assigned first.
  EXPECT_EQ(skin.images[0].usedBy, "A.B.a");
  // Two levels of escaping leave single backslashes in the Lua string, and the skin keeps them as
  // written.
  EXPECT_EQ(skin.images[1].path, "res\\images\\clock.png");
  EXPECT_EQ(At(skin, "A.B.a").image, 0u);
  EXPECT_EQ(At(skin, "Z.Y.b").image, 0u);
  EXPECT_EQ(At(skin, "A.B.c").image, 1u);
}

TEST_F(SkinCompilerTest, FailuresNameTheScriptLineOrTheField) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<std::string> expected;
  };
  const std::string line3 = "theme.lua:3:";
  // Errors raised while the script runs carry its line; values refused when the finished tables
  // are collected, such as functions, fractions and loops, name the field instead. The depth case
  // nests 70 tables to pass the limit of 64.
  const std::vector<Case> cases = {
      {"rgb with a file name",
       "A.B = {\ntext = Color.none;\nbad = Color.rgb(\"x.png\");\n};",
       {line3, "Color.rgb takes three integers", "\"x.png\""}},
      {"rgb with two numbers", "\n\nA.B = { c = Color.rgb(1, 2) }", {line3, "got 2 arguments"}},
      {"rgb with four numbers", "\n\nA.B = { c = Color.rgb(1, 2, 3, 4) }", {line3, "got 4"}},
      {"rgb with a fraction", "\n\nA.B = { c = Color.rgb(1, 2.5, 3) }", {line3, "green", "2.5"}},
      {"rgb with a numeric string", "\n\nA.B = { c = Color.rgb('1', 2, 3) }", {line3, "red"}},
      {"rgb with nil", "\n\nA.B = { c = Color.rgb(1, 2, nil) }", {line3, "blue", "a nil"}},
      {"rgb with infinity", "\n\nA.B = { c = Color.rgb(1/0, 2, 3) }", {line3, "red"}},
      {"image without path", "\n\nA.B = { i = Image.from() }", {line3, "no argument"}},
      {"image with a number", "\n\nA.B = { i = Image.from(5) }", {line3, "Image.from takes one"}},
      {"absolute image", "\n\nA.B = { i = Image.from('/etc/passwd') }", {line3, "relative"}},
      {"drive image", "\n\nA.B = { i = Image.from('C:\\\\x.png') }", {line3, "relative"}},
      {"image below a backslash ..",
       "\n\nA.B = { i = Image.from('res\\\\..\\\\..\\\\x.png') }",
       {line3, "\"..\""}},
      {"image below a slash ..",
       "\n\nA.B = { i = Image.from('./res/../res/images/idle.png') }",
       {line3, "\"..\""}},
      {"missing image",
       "\n\nA.B = { i = Image.from('./res/images/gone.png') }",
       {line3, "gone.png", "does not exist"}},
      {"image that is a folder",
       "\n\nA.B = { i = Image.from('./res/images') }",
       {line3, "not a regular file"}},
      {"syntax error", "A.B = {\n\nx = = 1 }", {line3}},
      {"run-time error", "\n\nA.B.c.d = 1", {line3, "attempt to index a nil value"}},
      {"function value", "A.B = { f = function() end }", {"field A.B.f holds a function"}},
      {"global function", "function helper() end", {"field helper holds a function"}},
      {"fraction", "A.B = { x = 1.5 }", {"field A.B.x holds 1.5", "not an integer"}},
      {"not a number", "A.B = { x = 0/0 }", {"field A.B.x holds", "not an integer"}},
      {"loop of tables", "A.B = {}\nA.B.Back = A.B", {"A.B.Back", "loop"}},
      {"number key", "A.B = { 1, 2 }", {"table A.B has a key that is not a name"}},
      {"dotted name", "A.B = { ['x.y'] = 1 }", {"\"x.y\"", "dot"}},
      {"empty name", "A.B = { [''] = 1 }", {"table A.B has a field with an empty name"}},
      {"too deep", "local t = A for i = 1, 70 do t.T = {} t = t.T end", {"nested deeper than 64"}},
      {"changing Color", "\n\nColor.Extra = {}", {line3, "'Color' belongs to the compiler"}},
      {"changing Image", "\n\nImage.from = nil", {line3, "'Image' belongs to the compiler"}},
      {"raw error object", "error({})", {"theme.lua", "a table value"}},
  };
  for (const auto& c : cases) {
    std::string error = CompileError(c.script);
    for (const auto& part : c.expected) {
      EXPECT_THAT(error, HasSubstr(part)) << "case: " << c.name;
    }
  }
}

TEST_F(SkinCompilerTest, ComponentsOutsideTheRangeAreClampedWithAWarning) {
  CSkin skin = CompileOk("\nA.B = { c = Color.rgb(-1, 256, 1e300), d = Color.rgb(0, 255, 9.0) }\n");
  EXPECT_EQ(At(skin, "A.B.c").rgb, (std::array<uint8_t, 3>{0, 255, 255}));
  EXPECT_EQ(At(skin, "A.B.d").rgb, (std::array<uint8_t, 3>{0, 255, 9}));
  const auto& warnings = m_compiler.Warnings();
  // All three come from c; d uses both ends of the range and a whole float, which must pass
  // silently.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_THAT(warnings[0], HasSubstr("theme.lua:2: warning: Color.rgb red component -1"));
  EXPECT_THAT(warnings[0], HasSubstr("clamped to 0"));
  EXPECT_THAT(warnings[1], HasSubstr("green component 256"));
  EXPECT_THAT(warnings[1], HasSubstr("clamped to 255"));
  EXPECT_THAT(warnings[2], HasSubstr("blue component 1e+300"));
}

TEST_F(SkinCompilerTest, WarningsBeyondTheLimitAreCountedNotKept) {
  // Only red is out of range, so each pass gives exactly one warning. The loop count must stay
  // above kMaxWarnings, or the limit is never reached.
  CompileOk("A.B = {} for i = 1, 150 do A.B['c' .. i] = Color.rgb(300, 0, 0) end");
  EXPECT_EQ(m_compiler.Warnings().size(), CSkinHost::kMaxWarnings);
  EXPECT_EQ(m_compiler.DroppedWarnings(), 150 - CSkinHost::kMaxWarnings);
}

TEST_F(SkinCompilerTest, EachCompileStartsAfresh) {
  CompileOk("A.B = { c = Color.rgb(300, 0, 0), i = Image.from('./res/images/idle.png') }");
  ASSERT_EQ(m_compiler.Warnings().size(), 1u);
  // The host remembers paths it has accepted, so the next compile notices the removal only if that
  // memory was cleared.
  std::filesystem::remove(m_folder / "res/images/idle.png");
  std::string error = CompileError("A.B = { i = Image.from('./res/images/idle.png') }");
  EXPECT_THAT(error, HasSubstr("does not exist"));
  // The earlier clamping warning must be gone even though the second compile failed.
  EXPECT_TRUE(m_compiler.Warnings().empty());
}

TEST_F(SkinCompilerTest, AMissingCompanionFileFails) {
  // The script is one that compiles elsewhere, which leaves the companion path as the only cause
  // of failure.
  std::string path = m_folder.WriteFile("theme.lua", KernelScript());
  CSkin skin;
  std::string error;
  EXPECT_FALSE(m_compiler.Compile(m_folder / "nowhere/themec.lua", path, skin, error));
  EXPECT_THAT(error, HasSubstr(HostPath::Join("nowhere", "themec.lua")));
}

TEST_F(SkinCompilerTest, AMissingScriptFails) {
  CSkin skin;
  std::string error;
  EXPECT_FALSE(m_compiler.Compile(THEMEC_SOURCE_COMPANION, m_folder / "gone.lua", skin, error));
  EXPECT_THAT(error, HasSubstr("gone.lua"));
}

}  // namespace
