// Tests of the rules of the platform's own paths, in both styles on any machine: a POSIX path
// is parted by '/' alone, a Windows path by both separators and may start with a drive.
#include "platform/HostPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using HostPath::PathStyle;

struct SplitCase {
  std::string path;
  PathStyle style;
  std::string drive;
  std::string folder;
  std::string baseName;
  std::string extension;
};

TEST(HostPath, SplitPathGivesDriveFolderBaseNameAndExtension) {
  constexpr PathStyle kPosix = PathStyle::Posix;
  constexpr PathStyle kWindows = PathStyle::Windows;
  const std::vector<SplitCase> cases = {
      {"/home/me/out.zip", kPosix, "", "/home/me/", "out", ".zip"},
      {"a/b.c.zip", kPosix, "", "a/", "b.c", ".zip"},
      {"mytheme", kPosix, "", "", "mytheme", ""},
      {".hidden", kPosix, "", "", "", ".hidden"},
      {"dir.with.dots/noext", kPosix, "", "dir.with.dots/", "noext", ""},
      {"out/", kPosix, "", "out/", "", ""},
      {"name.", kPosix, "", "", "name", "."},
      {"", kPosix, "", "", "", ""},
      // A drive means nothing here: "C:probe.zip" is a file of the current folder.
      {"C:probe.zip", kPosix, "", "", "C:probe", ".zip"},
      {"a\\b/c.d", kPosix, "", "a\\b/", "c", ".d"},
      {"a\\b.zip", kPosix, "", "", "a\\b", ".zip"},
      {"D:\\out\\mytheme.zip", kWindows, "D:", "\\out\\", "mytheme", ".zip"},
      {"c:theme.zip", kWindows, "c:", "", "theme", ".zip"},
      {"a\\b/c.d", kWindows, "", "a\\b/", "c", ".d"},
      {"1:x.zip", kWindows, "", "", "1:x", ".zip"},
      {"mytheme", kWindows, "", "", "mytheme", ""},
  };
  for (const auto& c : cases) {
    HostPath::PathParts parts = HostPath::SplitPath(c.path, c.style);
    std::string where = "path \"" + c.path + "\"";
    EXPECT_EQ(parts.drive, c.drive) << where;
    EXPECT_EQ(parts.folder, c.folder) << where;
    EXPECT_EQ(parts.baseName, c.baseName) << where;
    EXPECT_EQ(parts.extension, c.extension) << where;
    EXPECT_EQ(parts.drive + parts.folder + parts.baseName + parts.extension, c.path) << where;
  }
}

struct JoinCase {
  std::string folder;
  std::string name;
  PathStyle style;
  std::string expected;
};

TEST(HostPath, JoinPutsExactlyOneSeparatorBetween) {
  const std::vector<JoinCase> cases = {
      {"a", "b", PathStyle::Posix, "a/b"},
      {"a/", "b", PathStyle::Posix, "a/b"},
      {"", "b", PathStyle::Posix, "b"},
      {"/", "b", PathStyle::Posix, "/b"},
      {"a", "", PathStyle::Posix, "a/"},
      // A '\' ends no folder here; it is the last character of its name.
      {"a\\", "b", PathStyle::Posix, "a\\/b"},
      {"C:", "b", PathStyle::Posix, "C:/b"},
      {"a", "b", PathStyle::Windows, "a\\b"},
      {"a\\", "b", PathStyle::Windows, "a\\b"},
      {"a/", "b", PathStyle::Windows, "a/b"},
      {"C:", "b", PathStyle::Windows, "C:b"},
      {"C:\\", "b", PathStyle::Windows, "C:\\b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostPath::Join(c.folder, c.name, c.style), c.expected)
        << "folder \"" << c.folder << "\" name \"" << c.name << "\"";
  }
}

struct PartCase {
  std::string path;
  PathStyle style;
  std::string folder;
  std::string fileName;
  std::string extension;
};

TEST(HostPath, FolderFileNameAndExtensionSplitAtTheStylesSeparators) {
  const std::vector<PartCase> cases = {
      {"a/b/c.txt", PathStyle::Posix, "a/b", "c.txt", ".txt"},
      {"/root", PathStyle::Posix, "", "root", ""},
      {"dir/", PathStyle::Posix, "dir", "", ""},
      {"name", PathStyle::Posix, "", "name", ""},
      {"a.b.png", PathStyle::Posix, "", "a.b.png", ".png"},
      {"dir.d/noext", PathStyle::Posix, "dir.d", "noext", ""},
      {"/tmp/a\\b/c", PathStyle::Posix, "/tmp/a\\b", "c", ""},
      {"a\\b\\c.txt", PathStyle::Posix, "", "a\\b\\c.txt", ".txt"},
      {"dir.d\\noext", PathStyle::Posix, "", "dir.d\\noext", ".d\\noext"},
      {"a\\b\\c.txt", PathStyle::Windows, "a\\b", "c.txt", ".txt"},
      {"a/b\\c", PathStyle::Windows, "a/b", "c", ""},
      {"dir.d\\noext", PathStyle::Windows, "dir.d", "noext", ""},
      {"C:x.zip", PathStyle::Windows, "", "x.zip", ".zip"},
  };
  for (const auto& c : cases) {
    std::string where = "path \"" + c.path + "\"";
    EXPECT_EQ(HostPath::FolderOf(c.path, c.style), c.folder) << where;
    EXPECT_EQ(HostPath::FileNameOf(c.path, c.style), c.fileName) << where;
    EXPECT_EQ(HostPath::ExtensionOf(c.path, c.style), c.extension) << where;
  }
}

struct FlagCase {
  std::string path;
  PathStyle style;
  bool expected;
};

TEST(HostPath, AnEntryNameSeparatesOnlyWhereTheStyleDoes) {
  struct Case {
    PathStyle style;
    std::string path;
    std::string entry;
  } cases[] = {
      {PathStyle::Posix, "a/b.png", "a/b.png"},
      {PathStyle::Posix, "a\\b.png", "a\\b.png"},
      {PathStyle::Posix, "my\\theme.cdf", "my\\theme.cdf"},
      {PathStyle::Windows, "a\\b.png", "a/b.png"},
      {PathStyle::Windows, "a/b\\c.png", "a/b/c.png"},
      {PathStyle::Windows, "plain.png", "plain.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(HostPath::AsEntryName(c.path, c.style), c.entry) << c.path;
}

TEST(HostPath, IsAbsoluteKnowsTheStylesRoots) {
  const std::vector<FlagCase> cases = {
      {"/x", PathStyle::Posix, true},      {"\\x", PathStyle::Posix, false},
      {"C:\\x", PathStyle::Posix, false},  {"C:x", PathStyle::Posix, false},
      {"a/b", PathStyle::Posix, false},    {"", PathStyle::Posix, false},
      {"/x", PathStyle::Windows, true},    {"\\x", PathStyle::Windows, true},
      {"C:\\x", PathStyle::Windows, true}, {"C:x", PathStyle::Windows, true},
      {"a\\b", PathStyle::Windows, false}, {"1:x", PathStyle::Windows, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostPath::IsAbsolute(c.path, c.style), c.expected) << "path \"" << c.path << "\"";
  }
}

TEST(HostPath, TrailingSeparatorsGoAndTheRootStays) {
  EXPECT_EQ(HostPath::WithoutTrailingSeparators("a/b//", PathStyle::Posix), "a/b");
  EXPECT_EQ(HostPath::WithoutTrailingSeparators("a/b\\", PathStyle::Posix), "a/b\\");
  EXPECT_EQ(HostPath::WithoutTrailingSeparators("a/b\\/", PathStyle::Windows), "a/b");
  EXPECT_EQ(HostPath::WithoutTrailingSeparators("///", PathStyle::Posix), "/");
  EXPECT_EQ(HostPath::WithoutTrailingSeparators("", PathStyle::Posix), "");
}

TEST(HostPath, TheNativeStyleIsThisPlatformsOwn) {
  EXPECT_EQ(HostPath::kSeparator, HostPath::SeparatorOf(HostPath::kNativeStyle));
  EXPECT_TRUE(HostPath::IsSeparator('/'));
#if defined(_WIN32)
  EXPECT_TRUE(HostPath::IsSeparator('\\'));
#else
  EXPECT_FALSE(HostPath::IsSeparator('\\'));
#endif
}

}  // namespace
