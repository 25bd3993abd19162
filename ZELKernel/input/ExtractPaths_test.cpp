// Tests of folder creation and entry times for extracted files.
#include "input/ExtractPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/FileSystem.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

// CreateParentFolder makes both missing levels but not the file itself, and a bare name is refused
// because it has no folder part.
TEST(ExtractPaths, CreatesTheParentFolderOfAFile) {
  CTempFolder temp;
  EXPECT_TRUE(ExtractPaths::CreateParentFolder(temp / "p/q/file.txt"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "p/q"));
  EXPECT_FALSE(FileSystem::Exists(temp / "p/q/file.txt"));
  EXPECT_FALSE(ExtractPaths::CreateParentFolder("no-separator.txt"));
}

// An MS-DOS stamp counts years from 1980 and seconds in steps of two, so year field 19 is 1999 and
// seconds field 20 is 40.
TEST(ExtractPaths, SetsTheLastWriteTimeFromAnMsDosTime) {
  CTempFolder temp;
  std::string file = temp.WriteFile("stamped", "x");
  // 1999-12-31 23:58:40: date (19 << 9 | 12 << 5 | 31), time (23 << 11 | 58 << 5 | 20).
  uint32_t dos = ((19u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 58u << 5 | 20u);
  ASSERT_TRUE(ExtractPaths::SetEntryFileTime(file, dos));

  // The stamp is a local time without a zone, so the file's time is turned back to local time
  // before comparing; the test then holds in whatever zone it runs.
  auto local = FileSystem::ToLocalTime(FileSystem::LastWriteTime(file).value());
  ASSERT_TRUE(local);
  EXPECT_EQ(local->year, 1999);
  // Months count from 0 here, so 11 is December.
  EXPECT_EQ(local->month, 11);
  EXPECT_EQ(local->day, 31);
  EXPECT_EQ(local->hour, 23);
  EXPECT_EQ(local->minute, 58);
  EXPECT_EQ(local->second, 40);
  EXPECT_FALSE(ExtractPaths::SetEntryFileTime(temp / "missing", dos));
}

// One function stamps a file and the other computes the seconds without a file; they must agree
// even on a local time that does not exist in some zones.
TEST(ExtractPaths, EntryFileTimeIsTheTimeAnExtractedFileGets) {
  CTempFolder temp;
  std::string file = temp.WriteFile("stamped", "x");
  // 2003-07-14 06:05:02 and 2021-03-28 02:30:00 (an hour some zones skip).
  for (uint32_t dos : {((23u << 9 | 7u << 5 | 14u) << 16) | (6u << 11 | 5u << 5 | 1u),
                       ((41u << 9 | 3u << 5 | 28u) << 16) | (2u << 11 | 30u << 5)}) {
    // Both rounds stamp the same file, so the second must replace the time set by the first.
    ASSERT_TRUE(ExtractPaths::SetEntryFileTime(file, dos)) << std::hex << dos;
    EXPECT_EQ(ExtractPaths::EntryFileTime(dos), FileSystem::LastWriteTime(file)) << std::hex << dos;
  }
}

TEST(ExtractPaths, ResetTargetFolderLeavesAnEmptyPrivateFolder) {
  CTempFolder temp;
  temp.WriteFile("NTheme/config.spc", "stale");
  temp.WriteFile("NTheme/images/old.png", "stale");
  temp.WriteFile("package.zip", "zip");

  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "package.zip"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "NTheme"));
  EXPECT_TRUE(fs::is_empty(temp / "NTheme"));
  EXPECT_TRUE(FileSystem::IsPrivateFolder(temp / "NTheme"));
  // The package lies beside the folder, not in it, so the folder may be emptied and the package
  // survives.
  EXPECT_EQ(ReadFileBytes(temp / "package.zip"), "zip");
}

TEST(ExtractPaths, ResetTargetFolderMakesAMissingFolder) {
  CTempFolder temp;
  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "package.zip"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "NTheme"));
  // The private folder is made without its missing parents, unlike the folders of
  // CreateParentFolder, so this fails.
  EXPECT_FALSE(ExtractPaths::ResetTargetFolder(temp / "missing/parent/NTheme", "p.zip"));
}

TEST(ExtractPaths, ResetTargetFolderKeepsAFolderThatHoldsThePackage) {
  CTempFolder temp;
  temp.WriteFile("NTheme/sub/package.zip", "zip");
  temp.WriteFile("NTheme/other.txt", "kept");

  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "NTheme/sub/package.zip"));
  // A trailing separator and a "./" in the path must not hide that the package lies inside.
  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme/", temp / "NTheme/./sub/package.zip"));
  EXPECT_EQ(ReadFileBytes(temp / "NTheme/sub/package.zip"), "zip");
  EXPECT_EQ(ReadFileBytes(temp / "NTheme/other.txt"), "kept");
  // A sibling whose name merely starts the same is not inside the folder.
  temp.WriteFile("NTheme-old/package.zip", "zip");
  // "NTheme" is a prefix of "NTheme-old", so comparing the paths as plain text would wrongly keep
  // the folder. The package named now lies outside, so everything kept above is removed.
  EXPECT_TRUE(ExtractPaths::ResetTargetFolder(temp / "NTheme", temp / "NTheme-old/package.zip"));
  EXPECT_TRUE(fs::is_empty(temp / "NTheme"));
}
