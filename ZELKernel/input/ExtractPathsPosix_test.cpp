// Tests of folder creation for extracted files that need what only POSIX systems have: a '\\'
// inside a name, permission bits and symbolic links (which wine does not make).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "input/ExtractPaths.h"
#include "platform/FileSystem.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

TEST(ExtractPaths, OnlyTheSlashPartsAPath) {
  CTempFolder temp;
  // Entry names arrive normalized, so a '\\' left in a path is part of a name.
  EXPECT_TRUE(ExtractPaths::CreateParentFolder(temp / "a\\b/c\\d.txt"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "a\\b"));
  EXPECT_FALSE(FileSystem::Exists(temp / "a\\b/c"));
  EXPECT_FALSE(FileSystem::Exists(temp / "a"));
}

TEST(ExtractPaths, ResetTargetFolderGivesAccessToItsOwnerAlone) {
  CTempFolder temp;
  temp.WriteFile("NTheme/config.spc", "stale");
  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "package.zip"));
  auto permissions = fs::status(temp / "NTheme").permissions();
  EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(ExtractPaths, ResetTargetFolderRemovesALinkWithoutFollowingIt) {
  CTempFolder temp;
  temp.WriteFile("elsewhere/keep.txt", "kept");
  fs::create_directory_symlink(temp / "elsewhere", temp / "NTheme");

  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "package.zip"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "NTheme"));
  EXPECT_EQ(ReadFileBytes(temp / "elsewhere/keep.txt"), "kept");
}

// An empty private folder is kept, the same folder; an empty folder others may enter is made
// anew, private.
TEST(ExtractPaths, ResetTargetFolderKeepsOnlyAnEmptyPrivateFolderAsItIs) {
  CTempFolder temp;
  struct Case {
    const char* name;
    fs::perms permissions;
    bool kept;
  };
  const Case cases[] = {
      {"private", fs::perms::owner_all, true},
      {"open to the group", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(temp / "NTheme");
    fs::create_directory(temp / "NTheme");
    fs::permissions(temp / "NTheme", c.permissions);
    struct stat before {};
    ASSERT_EQ(::stat((temp / "NTheme").c_str(), &before), 0);
    EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "package.zip"));
    EXPECT_TRUE(FileSystem::IsPrivateFolder(temp / "NTheme"));
    EXPECT_TRUE(fs::is_empty(temp / "NTheme"));
    struct stat after {};
    ASSERT_EQ(::stat((temp / "NTheme").c_str(), &after), 0);
    if (c.kept) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    }
  }
}
