// Tests of folders, existence tests, copies, removal and file times on the real file system.
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystemChecks_test.h"
#include "platform/HostPath.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// --- existence and type tests ---

TEST(FileSystem, OwnFoldersBelongToTheCurrentUser) {
  CTempFolder temp;
  EXPECT_TRUE(FileSystem::IsOwnedByCurrentUser(temp.Path()));
  // A missing path has no owner to compare, and the answer is a plain false.
  EXPECT_FALSE(FileSystem::IsOwnedByCurrentUser(temp / "missing"));
}

TEST(FileSystem, WritableFilesFoldersAndMissingPathsAreNotWriteProtected) {
  CTempFolder temp;
  std::string writable = temp.WriteFile("writable.exe", "x");
  fs::create_directory(temp / "folder");
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(writable));
  // Only an existing file can be write-protected, so a folder, a missing path and an empty one all
  // give false.
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(temp / "folder"));
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(temp / "missing"));
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(""));
}

// --- folder creation ---

TEST(FileSystem, IsSameFileComparesTheFilesNotTheirNames) {
  CTempFolder folder;
  std::string a = folder.WriteFile("dir/a.zip", "same bytes");
  std::string b = folder.WriteFile("dir/b.zip", "same bytes");
  // The two files hold equal bytes, so only their identity can tell them apart. Different
  // spellings of one path match, and so do two spellings of a folder, but a missing path is not
  // the same file even as itself: equal text is not enough.
  struct Case {
    std::string first;
    std::string second;
    bool same;
  } cases[] = {
      {a, a, true},
      {a, folder / "dir/./a.zip", true},
      {a, folder / "dir/../dir/a.zip", true},
      {a, b, false},
      {a, folder / "dir/missing.zip", false},
      {folder / "dir/missing.zip", folder / "dir/missing.zip", false},
      {folder / "dir", folder / "dir/.", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileSystem::IsSameFile(c.first, c.second), c.same) << c.first << " " << c.second;
}

TEST(FileSystem, CreateFolderMakesOneLevelOnly) {
  CTempFolder temp;
  EXPECT_TRUE(FileSystem::CreateFolder(temp / "one"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "one"));
  EXPECT_FALSE(FileSystem::CreateFolder(temp / "one")) << "an existing folder is not created again";
  // The parent is missing, so the call has to fail, and the check after it makes sure that the
  // parent was not created on the way.
  EXPECT_FALSE(FileSystem::CreateFolder(temp / "missing/two"));
  EXPECT_FALSE(FileSystem::Exists(temp / "missing"));
  EXPECT_FALSE(FileSystem::CreateFolder(""));
}

TEST(FileSystem, CreateFolderPathMakesEveryMissingParent) {
  CTempFolder temp;
  std::string deep = temp / "a/b/c/d";
  EXPECT_TRUE(FileSystem::CreateFolderPath(deep));
  EXPECT_TRUE(FileSystem::IsFolder(deep));
  // Here an existing folder is a success, unlike with CreateFolder, so callers can ask for a path
  // without testing for it first.
  EXPECT_TRUE(FileSystem::CreateFolderPath(deep)) << "an existing folder path is fine";
  // Only "e" is missing at this point. The separator at the end, single here and doubled below,
  // must not be taken for one more folder with an empty name.
  EXPECT_TRUE(FileSystem::CreateFolderPath(temp / "a/b/e/"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "a/b/e"));
  EXPECT_TRUE(FileSystem::CreateFolderPath(temp / "a/b/e//"));
}

// --- folder listing ---

TEST(FileSystem, ListFolderSortsByNameInByteOrder) {
  CTempFolder temp;
  // Created out of order; upper case sorts before lower case, UTF-8 after ASCII. No two names
  // differ in case only: Windows would take them for one.
  const std::vector<std::string> names = {"b.png", "\xC3\xA9t\xC3\xA9.png", "C.png", "a10", "a2",
                                          "_x", "a"};
  for (const auto& name : names) temp.WriteFile("list/" + name, "x");
  auto entries = FileSystem::ListFolder(temp / "list");
  ASSERT_TRUE(entries.has_value());
  std::vector<std::string> listed;
  for (const auto& entry : *entries) listed.push_back(entry.name);
  // Bytes decide: "C" is 0x43, "_" 0x5F and "a" 0x61. "a10" comes before "a2" because "1" is below
  // "2"; digits are not read as numbers. The accented name starts with 0xC3 and comes last only if
  // bytes compare as unsigned.
  EXPECT_EQ(listed, (std::vector<std::string>{"C.png", "_x", "a", "a10", "a2", "b.png",
                                              "\xC3\xA9t\xC3\xA9.png"}));
}

TEST(FileSystem, ListFolderOfAnEmptyFolderIsEmptyAndOfNothingIsNone) {
  CTempFolder temp;
  fs::create_directory(temp / "empty");
  temp.WriteFile("file", "x");
  auto empty = FileSystem::ListFolder(temp / "empty");
  ASSERT_TRUE(empty.has_value());
  // The "." and ".." entries that systems report for a folder must be left out, or this list would
  // not be empty.
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(FileSystem::ListFolder(temp / "missing").has_value());
  // A plain file gives no list at all, as a missing path does, so an empty list always means a
  // folder that was read.
  EXPECT_FALSE(FileSystem::ListFolder(temp / "file").has_value());
}

// --- copies ---

TEST(FileSystem, CopyFileCopiesEveryByte) {
  CTempFolder temp;
  std::string big;
  // The length is odd, so the last piece of a copy in even-sized blocks is a partial one. The i /
  // 251 term shifts the pattern as it goes: without it the bytes would repeat every 256, and a
  // lost or swapped block could go unseen.
  for (int i = 0; i < 700001; ++i) big.push_back(static_cast<char>((i * 7 + i / 251) & 0xFF));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"empty", ""}, {"small", "abc\r\n\0def"}, {"big", big}};
  for (const auto& [name, bytes] : cases) {
    std::string source = temp.WriteFile(name + ".src", bytes);
    EXPECT_TRUE(FileSystem::CopyFile(source, temp / (name + ".dst"))) << name;
    EXPECT_EQ(ReadFileBytes(temp / (name + ".dst")), bytes) << name;
    // The source is read again as well, since a copy must leave it as it was.
    EXPECT_EQ(ReadFileBytes(source), bytes) << name;
  }
}

TEST(FileSystem, CopyFileKeepsTheLastWriteTime) {
  CTempFolder temp;
  std::string source = temp.WriteFile("source.txt", "dated");
  std::string replaced = temp.WriteFile("replaced.txt", "old");
  // 2004-06-15 10:20:30 local time, well away from now.
  const uint32_t dosTime = (24u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u;
  // The packed year 24 counts from 1980, and the packed 15 counts pairs of seconds, which gives
  // 2004 and 30 seconds.
  ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(source, dosTime));
  // The expected time is read back from the source rather than computed, so both sides of the
  // comparison have been through the file system.
  auto expected = FileSystem::LastWriteTime(source);
  ASSERT_TRUE(expected.has_value());
  // A new name and an existing file are both tried, because replacing a file must not leave it
  // with its old time or the time of the copy.
  for (const std::string& destination : {temp / "fresh.txt", replaced}) {
    ASSERT_TRUE(FileSystem::CopyFile(source, destination));
    EXPECT_EQ(FileSystem::LastWriteTime(destination), expected) << destination;
  }
}

TEST(FileSystem, CopyFileReplacesALongerFileWithoutAsking) {
  CTempFolder temp;
  std::string source = temp.WriteFile("new.txt", "short");
  std::string destination = temp.WriteFile("old.txt", "a much longer old content");
  EXPECT_TRUE(FileSystem::CopyFile(source, destination));
  // Writing over the old 25 bytes without cutting the file would leave "shorth longer old
  // content".
  EXPECT_EQ(ReadFileBytes(destination), "short");
}

TEST(FileSystem, CopyFileReplacesAFileWithoutWritingThroughItsOtherNames) {
  CTempFolder temp;
  std::string source = temp.WriteFile("new.txt", "new");
  std::string destination = temp.WriteFile("old.txt", "old content");
  // A hard link gives one file two names. Writing into the old file would change what both show,
  // so the copy has to put a new file under the destination name and leave the old one to its
  // other name.
  fs::create_hard_link(destination, temp / "other-name.txt");
  EXPECT_TRUE(FileSystem::CopyFile(source, destination));
  EXPECT_EQ(ReadFileBytes(destination), "new");
  EXPECT_EQ(ReadFileBytes(temp / "other-name.txt"), "old content");
}

TEST(FileSystem, CopyFileFailsWithoutARegularSource) {
  CTempFolder temp;
  fs::create_directory(temp / "folder");
  EXPECT_FALSE(FileSystem::CopyFile(temp / "missing", temp / "a"));
  EXPECT_FALSE(FileSystem::CopyFile(temp / "folder", temp / "b"));
  // A failed copy must not leave an empty destination behind.
  EXPECT_FALSE(FileSystem::Exists(temp / "a"));
  EXPECT_FALSE(FileSystem::Exists(temp / "b"));
}

TEST(FileSystem, CopyFileOntoItselfLeavesTheFileWhole) {
  CTempFolder temp;
  std::string file = temp.WriteFile("dir/same.txt", "precious");
  // This name leads to the same file, yet no clean-up of the path text can reveal it; the files
  // themselves have to be compared.
  fs::create_hard_link(file, temp / "dir/other-name.txt");
  const std::vector<std::string> spellings = {
      file, temp / "dir/./same.txt", temp / "dir/../dir/same.txt", temp / "dir/other-name.txt"};
  for (const auto& destination : spellings) {
    // The call must refuse before it opens the destination for writing, since emptying that file
    // would empty the source too.
    EXPECT_FALSE(FileSystem::CopyFile(file, destination)) << destination;
    EXPECT_EQ(ReadFileBytes(file), "precious") << destination;
  }
}

TEST(FileSystem, CopyWithinTreeGivesTheSourcesBytesAndTimeAndReplacesOnlyTheDestinationName) {
  CTempFolder temp;
  // The length is given because the text holds a zero byte, at which a plain literal would end:
  // 0xFF, 0xD8, zero and the four letters make 7.
  std::string source = temp.WriteFile("staged/wall.jpg", std::string("\xFF\xD8\0jpeg", 7));
  // 2004-06-15 10:20:30 local time, well away from now.
  const uint32_t dosTime = (24u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u;
  ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(source, dosTime));
  std::string replaced = temp.WriteFile("final/replaced.jpg", "an older and longer content");
  fs::create_hard_link(replaced, temp / "final/other-name.jpg");
  // The second destination already exists and has another hard link, so this round shows whether
  // the old file is replaced or written into.
  for (const std::string& destination : {temp / "final/fresh.jpg", replaced}) {
    ASSERT_TRUE(FileSystem::CopyWithinTree(source, destination)) << destination;
    EXPECT_EQ(ReadFileBytes(destination), ReadFileBytes(source)) << destination;
    EXPECT_EQ(FileSystem::LastWriteTime(destination), FileSystem::LastWriteTime(source));
  }
  // The old content is still there under its other name, so only the destination name was given
  // the new bytes.
  EXPECT_EQ(ReadFileBytes(temp / "final/other-name.jpg"), "an older and longer content");
  EXPECT_EQ(ReadFileBytes(source), std::string("\xFF\xD8\0jpeg", 7));
}

TEST(FileSystem, CopyWithinTreeOntoTheSourcesOwnFileLeavesItWhole) {
  CTempFolder temp;
  std::string file = temp.WriteFile("dir/same.txt", "precious");
  ASSERT_TRUE(FileSystem::CopyWithinTree(file, temp / "dir/copy.txt"));
  // The last entry is the result of the copy above. Repeating that copy has to work whether or not
  // the two names share one file.
  const std::vector<std::string> spellings = {file, temp / "dir/./same.txt", temp / "dir/copy.txt"};
  for (const auto& destination : spellings) {
    // Copying a file onto itself succeeds here, while CopyFile refuses it; callers can't swap one
    // for the other without looking at the result.
    EXPECT_TRUE(FileSystem::CopyWithinTree(file, destination)) << destination;
    EXPECT_EQ(ReadFileBytes(file), "precious") << destination;
    EXPECT_EQ(ReadFileBytes(destination), "precious") << destination;
  }
}

TEST(FileSystem, CopyWithinTreeFailsWithoutARegularSourceOrOverAFolder) {
  CTempFolder temp;
  std::string source = temp.WriteFile("source.txt", "x");
  // The folder is given a file so that the refusal below can be seen to leave its content alone.
  temp.WriteFile("folder/inside.txt", "kept");
  EXPECT_FALSE(FileSystem::CopyWithinTree(temp / "missing", temp / "a"));
  EXPECT_FALSE(FileSystem::CopyWithinTree(temp / "folder", temp / "b"));
  EXPECT_FALSE(FileSystem::CopyWithinTree(source, temp / "folder"));
  EXPECT_FALSE(FileSystem::Exists(temp / "a"));
  EXPECT_FALSE(FileSystem::Exists(temp / "b"));
  EXPECT_EQ(ReadFileBytes(temp / "folder/inside.txt"), "kept");
}

// --- removal ---

TEST(FileSystem, ReplaceFileMovesInOneStepOverAnExistingFile) {
  CTempFolder temp;
  std::string part = temp.WriteFile("skin.bar.part", "new skin");
  std::string target = temp.WriteFile("skin.bar", "old skin, longer");
  ASSERT_TRUE(FileSystem::ReplaceFile(part, target));
  EXPECT_EQ(ReadFileBytes(target), "new skin");
  // The part file is moved, not copied, so its old name must be gone.
  EXPECT_FALSE(FileSystem::Exists(part));
  // The target just written now serves as the source, and the new name is free, so no existing
  // file is needed for a replacement.
  ASSERT_TRUE(FileSystem::ReplaceFile(target, temp / "\xC3\xA9t\xC3\xA9.bar")) << "to a new name";
  EXPECT_EQ(ReadFileBytes(temp / "\xC3\xA9t\xC3\xA9.bar"), "new skin");
  EXPECT_FALSE(FileSystem::ReplaceFile(temp / "missing", target));
  // The text is asked for straight after the failed call, with no other file-system call between
  // that could change the last error.
  EXPECT_FALSE(FileSystem::LastErrorText().empty());
}

TEST(FileSystem, MoveToNewNameNeverReplacesWhatIsThere) {
  CTempFolder temp;
  std::string report = temp.WriteFile("report.jsonl", "earlier");
  std::string taken = temp.WriteFile("report.1.jsonl", "kept");
  ASSERT_TRUE(FileSystem::CreateFolder(temp / "folder"));
  // Neither a file nor a folder may be replaced. The source is checked in each round, since the
  // next attempt and the move that succeeds further down both need it.
  for (const std::string& destination : {taken, temp / "folder"}) {
    SCOPED_TRACE(destination);
    EXPECT_FALSE(FileSystem::MoveToNewName(report, destination));
    EXPECT_EQ(ReadFileBytes(report), "earlier");
  }
  EXPECT_EQ(ReadFileBytes(taken), "kept");
  EXPECT_TRUE(FileSystem::IsFolder(temp / "folder"));
  // The move itself works once the name is free, which shows that the refusals above came from the
  // taken names.
  ASSERT_TRUE(FileSystem::MoveToNewName(report, temp / "report.2.jsonl"));
  EXPECT_EQ(ReadFileBytes(temp / "report.2.jsonl"), "earlier");
  EXPECT_FALSE(FileSystem::Exists(report));
  EXPECT_FALSE(FileSystem::MoveToNewName(temp / "missing", temp / "new"));
  EXPECT_FALSE(FileSystem::Exists(temp / "new"));
}

TEST(FileSystem, RemoveTakesAFileOrAnEmptyFolderOnly) {
  CTempFolder temp;
  std::string file = temp.WriteFile("file.txt", "x");
  temp.WriteFile("full/inside.txt", "x");
  ASSERT_TRUE(FileSystem::CreateFolder(temp / "empty"));
  EXPECT_TRUE(FileSystem::Remove(file));
  EXPECT_TRUE(FileSystem::Remove(temp / "empty"));
  // A folder with content is refused, and the file inside is checked at the end, so nothing may be
  // deleted before the refusal.
  EXPECT_FALSE(FileSystem::Remove(temp / "full"));
  EXPECT_FALSE(FileSystem::Remove(temp / "missing"));
  EXPECT_FALSE(FileSystem::Exists(file));
  EXPECT_FALSE(FileSystem::Exists(temp / "empty"));
  EXPECT_TRUE(FileSystem::IsRegularFile(temp / "full/inside.txt"));
}

TEST(FileSystem, RemoveTreeRemovesEverythingBelow) {
  CTempFolder temp;
  temp.WriteFile("tree/a.txt", "a");
  temp.WriteFile("tree/sub/b.txt", "b");
  temp.WriteFile("tree/sub/deeper/c.txt", "c");
  // An empty folder has no file to lead to it, so removal must visit folders as well as files.
  fs::create_directory(temp / "tree/empty");
  FileSystem::RemoveTree(temp / "tree");
  // The outcome is checked through the standard library, so it doesn't rest on the class under
  // test.
  EXPECT_FALSE(fs::exists(temp / "tree"));
  EXPECT_TRUE(fs::exists(temp.Path()));
}

TEST(FileSystem, RemoveTreeOfNothingDoesNothing) {
  CTempFolder temp;
  FileSystem::RemoveTree(temp / "missing");
  // Neither call reports a result; the test is that they return and leave the temporary folder in
  // place.
  FileSystem::RemoveTree("");
  EXPECT_TRUE(fs::is_directory(temp.Path()));
}

// --- file times ---

TEST(FileSystem, FileTimesOfNothingAreNone) {
  CTempFolder temp;
  EXPECT_FALSE(FileSystem::LastWriteTime(temp / "missing").has_value());
  EXPECT_FALSE(
      FileSystem::SetLastWriteTimeFromDos(temp / "missing", DosDateTime(2000, 1, 1, 0, 0, 0)));
  // Setting a time must not create the file it fails to find.
  EXPECT_FALSE(FileSystem::Exists(temp / "missing"));
}

TEST(FileSystem, FileAttributeWordTellsFilesFromFolders) {
  CTempFolder temp;
  std::string file = temp.WriteFile("file.txt", "x");
  // These are the Windows attribute bits for archive (0x20) and directory (0x10). The whole word
  // is compared, so a new file or folder may carry no other bit.
  EXPECT_EQ(FileSystem::FileAttributeWord(file), 0x20u);
  EXPECT_EQ(FileSystem::FileAttributeWord(temp.Path()), 0x10u);
}

// --- current folder and full paths ---

TEST(FileSystem, CurrentFolderFollowsSetCurrentFolder) {
  CTempFolder temp;
  CCurrentFolderGuard guard;
  fs::create_directory(temp / "here");
  ASSERT_TRUE(FileSystem::SetCurrentFolder(temp / "here"));
  auto current = FileSystem::CurrentFolder();
  ASSERT_TRUE(current.has_value());
  // The temporary path may run through symbolic links, while the system reports the current folder
  // with them resolved, so the expected path is resolved too.
  EXPECT_EQ(*current, fs::canonical(temp / "here").string());
  EXPECT_FALSE(FileSystem::SetCurrentFolder(temp / "missing"));
  EXPECT_FALSE(FileSystem::SetCurrentFolder(""));
  EXPECT_EQ(*FileSystem::CurrentFolder(), *current) << "a failed change keeps the folder";
}

TEST(FileSystem, ExecutablePathNamesThisTestProgram) {
  auto path = FileSystem::ExecutablePath();
  ASSERT_TRUE(path.has_value());
  // FullPath changes a relative path or one with "." and ".." in it, so getting the same text back
  // shows that the path was already absolute and tidy.
  EXPECT_EQ(FileSystem::FullPath(*path), *path) << "an absolute path";
  EXPECT_TRUE(FileSystem::IsRegularFile(*path)) << *path;
  // With the ".exe" that Windows programs carry.
  std::string name = HostPath::FileNameOf(*path);
  // The name is that of the test program, so renaming the program means changing this line.
  EXPECT_TRUE(name == "platform_tests" || name == "platform_tests.exe") << name;
}

}  // namespace
