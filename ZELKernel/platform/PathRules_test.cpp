// Tests of the pure path rules: splitting, joining, ".." detection and ASCII lowering.
#include "platform/PathRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the path rules against tables of input and expected result, where a new case is a new
// row. The loops use EXPECT checks, which carry on after a mismatch, and print the input, so one
// run shows the rows that broke. Rows mix '/' and '\' because both must be understood on every
// platform. The tests work on text alone and need nothing on disk.
struct SplitCase {
  std::string path;
  std::string drive;
  std::string folder;
  std::string baseName;
  std::string extension;
};

TEST(PathRules, SplitPathGivesDriveFolderBaseNameAndExtension) {
  // A drive is a letter and a colon: "c:theme.zip" has one without a folder, while the digit in
  // "1:x.zip" leaves the colon in the base name. The extension starts at the last dot of the file
  // name, so ".hidden" is all extension and "dir.with.dots/noext" has none.
  const std::vector<SplitCase> cases = {
      {"D:\\out\\mytheme.zip", "D:", "\\out\\", "mytheme", ".zip"},
      {"mytheme", "", "", "mytheme", ""},
      {"a/b.c.zip", "", "a/", "b.c", ".zip"},
      {"noext", "", "", "noext", ""},
      {".hidden", "", "", "", ".hidden"},
      {"/home/me/out.zip", "", "/home/me/", "out", ".zip"},
      {"c:theme.zip", "c:", "", "theme", ".zip"},
      {"a\\b/c.d", "", "a\\b/", "c", ".d"},
      {"dir.with.dots/noext", "", "dir.with.dots/", "noext", ""},
      {"out/", "", "out/", "", ""},
      {"name.", "", "", "name", "."},
      {"", "", "", "", ""},
      {"1:x.zip", "", "", "1:x", ".zip"},
  };
  for (const auto& c : cases) {
    PathRules::PathParts parts = PathRules::SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive) << "path \"" << c.path << "\"";
    EXPECT_EQ(parts.folder, c.folder) << "path \"" << c.path << "\"";
    EXPECT_EQ(parts.baseName, c.baseName) << "path \"" << c.path << "\"";
    EXPECT_EQ(parts.extension, c.extension) << "path \"" << c.path << "\"";
  }
}

TEST(PathRules, SplitPartsJoinBackToThePath) {
  for (const std::string path : {"D:\\out\\mytheme.zip", "a/b.c.zip", ".hidden", "x/y/"}) {
    PathRules::PathParts parts = PathRules::SplitPath(path);
    // Splitting must neither drop nor normalize a byte: "D:" + "\out\" + "mytheme" + ".zip" gives
    // the input back, backslashes included.
    EXPECT_EQ(parts.drive + parts.folder + parts.baseName + parts.extension, path)
        << "path \"" << path << "\"";
  }
}

struct FlagCase {
  std::string path;
  bool expected;
};

TEST(PathRules, HasDotDotComponentSeesBothSeparators) {
  // Only a component of exactly two dots counts. "..a", "a.." and "..." are ordinary names, so a
  // plain search for ".." in the text would fail these rows.
  const std::vector<FlagCase> cases = {
      {"..", true},       {"../a", true},   {"..\\a", true},   {"a/../b", true}, {"a\\..\\b", true},
      {"a/..", true},     {"a\\..", true},  {"a/b\\..", true}, {"/..", true},    {"", false},
      {"a", false},       {"a/b/c", false}, {"..a", false},    {"a..", false},   {"a/..b/c", false},
      {"a/b../c", false}, {"...", false},   {"./a", false},    {"a/./b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::HasDotDotComponent(c.path), c.expected) << "path \"" << c.path << "\"";
  }
}

TEST(PathRules, IsAbsoluteNameKnowsRootsAndDrives) {
  // "C:x" is relative to the current folder of a drive, yet it must count as absolute because it
  // does not stay below the folder it is appended to.
  const std::vector<FlagCase> cases = {
      {"/x", true},   {"\\x", true}, {"C:\\x", true}, {"C:x", true},   {"/", true},
      {"a/b", false}, {"a", false},  {"", false},     {"a\\b", false}, {"./a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::IsAbsoluteName(c.path), c.expected) << "path \"" << c.path << "\"";
  }
}

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(PathRules, FileNameOfIsThePartAfterTheLastSeparator) {
  // With mixed separators the later one decides, whichever kind it is: "a/b\c" and "a\b/c" both
  // give "c".
  const std::vector<TextCase> cases = {
      {"a/b/c.txt", "c.txt"},
      {"a\\b\\c.txt", "c.txt"},
      {"a/b\\c", "c"},
      {"a\\b/c", "c"},
      {"name", "name"},
      {"dir/", ""},
      {"", ""},
      {"/root", "root"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::FileNameOf(c.input), c.expected) << "path \"" << c.input << "\"";
  }
}

TEST(PathRules, FolderOfIsThePartBeforeTheLastSeparator) {
  // "/root" and "name" both give an empty folder, so a caller cannot tell the root from no folder
  // by this result.
  const std::vector<TextCase> cases = {
      {"a/b/c.txt", "a/b"}, {"a\\b\\c.txt", "a\\b"}, {"name", ""}, {"/root", ""}, {"dir/", "dir"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::FolderOf(c.input), c.expected) << "path \"" << c.input << "\"";
  }
}

TEST(PathRules, ExtensionOfLooksAtTheFileNameOnly) {
  // A lone trailing dot is an extension of its own ("trail." gives "."), and the case is kept
  // (".COL").
  const std::vector<TextCase> cases = {
      {"a.png", ".png"},    {"a.b.png", ".png"}, {"dir.d/noext", ""},
      {"dir.d\\noext", ""}, {"noext", ""},       {".hidden", ".hidden"},
      {"a/b.COL", ".COL"},  {"trail.", "."},     {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::ExtensionOf(c.input), c.expected) << "path \"" << c.input << "\"";
  }
}

TEST(PathRules, AsciiLowerLeavesMultiByteCharactersAlone) {
  // '@', '[', '`' and '{' are the direct neighbours of the ASCII letter ranges, so that row
  // catches a range one too wide. The lone byte C9 catches lowering that depends on a locale.
  const std::vector<TextCase> cases = {
      {"MyTheme", "mytheme"},
      {"ABCXYZ@[`{", "abcxyz@[`{"},
      {"already lower 123", "already lower 123"},
      // "É" is C3 89: lowering its bytes one by one would turn them into other characters.
      {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
      {"\xD0\x96Z", "\xD0\x96z"},
      {"\xF0\x9F\x98\x80Q", "\xF0\x9F\x98\x80q"},
      {"\xC9", "\xC9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::AsciiLower(c.input), c.expected) << "text \"" << c.input << "\"";
  }
}

TEST(PathRules, JoinPutsExactlyOneSeparatorBetween) {
  // A separator already ending the folder is kept as it is, even '\'. An empty folder adds none,
  // since "/b" would turn a relative name into an absolute one.
  const std::vector<std::vector<std::string>> cases = {
      {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a\\", "b", "a\\b"}, {"", "b", "b"}, {"/", "b", "/b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathRules::Join(c[0], c[1]), c[2])
        << "folder \"" << c[0] << "\" name \"" << c[1] << "\"";
  }
}

TEST(PathRules, ChildAndNormalizeSeparatorsWriteTheOneSeparator) {
  EXPECT_EQ(PathRules::Child("ZEL-Temp"), "/ZEL-Temp");
  EXPECT_EQ(PathRules::NormalizeSeparators("res\\images/a.png"), "res/images/a.png");
  // Separators are replaced one for one; a doubled one is not collapsed.
  EXPECT_EQ(PathRules::NormalizeSeparators("\\\\x"), "//x");
  EXPECT_TRUE(PathRules::IsSeparator('/'));
  EXPECT_TRUE(PathRules::IsSeparator('\\'));
  EXPECT_FALSE(PathRules::IsSeparator(':'));
}

}  // namespace
