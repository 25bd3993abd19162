// Tests of field lines and of the value texts: image references and colours.
#include "script/ScriptField.h"

#include <gtest/gtest.h>

// Checks the two halves of a field: the static functions that turn a file name or colour into Lua
// text, and the line a field writes around whatever text it was given. The field does not build or
// check its own text, so the escaping and quoting rules are tested on the static functions alone.
// Many expected texts are raw string literals, where a backslash is exactly the one that lands in
// the script.
TEST(ScriptField, WritesNameValueAndSemicolon) {
  CScriptField field("col");
  std::string out;
  EXPECT_TRUE(field.Write(out));
  EXPECT_EQ(out, "col = ;\n") << "a field never given a value";
  field.SetText("Color.none");
  field.SetText("Color.rgb(1,2,3)");
  // Write appends to the string it is given, so the first line has to be cleared away.
  out.clear();
  EXPECT_TRUE(field.Write(out));
  EXPECT_EQ(out, "col = Color.rgb(1,2,3);\n") << "a later text replaces the earlier one";
}

// Control bytes become a backslash and three decimal digits. A NUL followed by the digit 1 gives
// \0001, which Lua reads as byte 0 and then "1", since it takes three digits at most; a shorter
// \01 would be read as byte 1. Bytes from 128 up pass unchanged, whatever their encoding.
TEST(ScriptField, ImageReferenceEscapesEveryByteThatCouldBreakTheString) {
  struct Case {
    const char* name;
    std::string fileName;
    std::string text;
  } cases[] = {
      {"plain", "idle.png", R"(Image.from("./res/images/idle.png"))"},
      {"quote", "a\"b.png", R"(Image.from("./res/images/a\"b.png"))"},
      {"backslash", "a\\b.png", R"(Image.from("./res/images/a\\b.png"))"},
      {"line feed", "a\nb", R"(Image.from("./res/images/a\nb"))"},
      {"carriage return", "a\rb", R"(Image.from("./res/images/a\rb"))"},
      {"nul before a digit",
       std::string("a\0"
                   "1",
                   3),
       R"(Image.from("./res/images/a\0001"))"},
      {"tab", "a\tb", R"(Image.from("./res/images/a\009b"))"},
      {"escape and delete", "\x1b\x7f", R"(Image.from("./res/images/\027\127"))"},
      {"code injection", "x\"); os.exit(1) --",
       R"(Image.from("./res/images/x\"); os.exit(1) --"))"},
      {"utf-8 kept", "\xC3\xA9t\xC3\xA9.png", "Image.from(\"./res/images/\xC3\xA9t\xC3\xA9.png\")"},
      {"windows-1252 kept", "caf\xE9.png", "Image.from(\"./res/images/caf\xE9.png\")"},
      {"long bracket text kept", "]]", R"(Image.from("./res/images/]]"))"},
      {"empty", "", R"(Image.from("./res/images/"))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CScriptField::ImageText(c.fileName), c.text) << c.name;
  }
}

// Only the exact text "-1" means no colour; " -1" and "-1 " are ordinary one-number lists and stay
// raw with their spaces. A missing item is enough for quoting: "1," has an empty second item,
// which holds no digit.
TEST(ScriptField, ColorTextsStayRawAndEverythingElseIsAQuotedString) {
  struct Case {
    std::string value;
    std::string text;
  } cases[] = {
      {"-1", "Color.none"},
      {"255,0,0", "Color.rgb(255,0,0)"},
      {" -1", "Color.rgb( -1)"},
      {"-1 ", "Color.rgb(-1 )"},
      {"-1,-1,-1", "Color.rgb(-1,-1,-1)"},
      {" 1 , 2 ,3", "Color.rgb( 1 , 2 ,3)"},
      {"7", "Color.rgb(7)"},
      {"idle.png", R"(Color.rgb("idle.png"))"},
      {"", R"(Color.rgb(""))"},
      {"1--", R"(Color.rgb("1--"))"},
      {"--1", R"(Color.rgb("--1"))"},
      {"1 2", R"(Color.rgb("1 2"))"},
      {"1,", R"(Color.rgb("1,"))"},
      {",1", R"(Color.rgb(",1"))"},
      {"-", R"(Color.rgb("-"))"},
      {"1,,2", R"(Color.rgb("1,,2"))"},
      {"1)..os.exit(", R"(Color.rgb("1)..os.exit("))"},
      {"a\"b\\c\nd", R"(Color.rgb("a\"b\\c\nd"))"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CScriptField::ColorText(c.value), c.text) << "value '" << c.value << "'";
  }
}

// Lua refuses a call of more than about 250 arguments: a long list of numbers written raw made
// a "theme.lua" that no Lua compiles.
TEST(ScriptField, RegressionLongNumberListIsQuoted) {
  // Builds "1" followed by count - 1 times ",1", so list(3) is "1,1,1".
  auto list = [](int count) {
    std::string text = "1";
    for (int i = 1; i < count; ++i) text += ",1";
    return text;
  };
  // The limit is exact. At the 32nd item list(32) has no comma left and is accepted, while
  // list(33) still has one when the loop ends and is quoted.
  EXPECT_EQ(CScriptField::ColorText(list(32)), "Color.rgb(" + list(32) + ")") << "32 numbers";
  EXPECT_EQ(CScriptField::ColorText(list(33)), "Color.rgb(\"" + list(33) + "\")") << "33 numbers";
  EXPECT_EQ(CScriptField::ColorText(list(300)), "Color.rgb(\"" + list(300) + "\")")
      << "300 numbers";
}
