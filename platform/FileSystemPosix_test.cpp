// Tests of the file-system calls that only POSIX systems have: links, permission bits and the
// file-creation mask, time zones chosen through TZ, and '\\' as an ordinary file-name character.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/FileSystemChecks_test.h"
#include "platform/HostPath.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Another name of a file, hard or symbolic, leads to the same file.
TEST(FileSystemPosix, IsSameFileSeesThroughLinksAndOtherNames) {
  CTempFolder folder;
  std::string file = folder.WriteFile("a.zip", "bytes");
  fs::create_hard_link(file, folder / "hard.zip");
  fs::create_symlink(file, folder / "soft.zip");
  // Here the link is a folder in the middle of the path, not its last name: "linked/a.zip" goes
  // through the test folder a second time and ends at the same inode.
  fs::create_directory_symlink(folder.Path(), folder / "linked");
  for (const std::string& other : {folder / "hard.zip", folder / "soft.zip", folder / "linked/a.zip"})
    EXPECT_TRUE(FileSystem::IsSameFile(file, other)) << other;
  fs::create_symlink(folder / "nothing", folder / "dangling.zip");
  // Both arguments are the same text, yet the answer is false: IdentityOf uses stat, which follows
  // the link and finds nothing, and IsSameFile needs an identity on both sides.
  EXPECT_FALSE(FileSystem::IsSameFile(folder / "dangling.zip", folder / "dangling.zip"));
}

// Each path is resolved as the system resolves it: a ".." after a link leaves the folder the
// link points to, and the last name stays a link only where it is kept.
TEST(FileSystemPosix, RealPathResolvesAsTheSystemDoes) {
  CTempFolder folder;
  folder.WriteFile("real/deep/a.zip", "bytes");
  folder.WriteFile("real/b.zip", "bytes");
  // The link points one level deeper than it lies, so "link/.." is "real" to the system but the
  // test folder to anyone who strikes the names out as text. b.zip lies in "real", which tells the
  // two readings apart.
  fs::create_directory_symlink(folder / "real/deep", folder / "link");
  fs::create_symlink(folder / "real/b.zip", folder / "file-link.zip");
  struct Case {
    const char* path;  // relative to the test folder
    FileSystem::LastName last;
    const char* real;  // relative to the test folder
  };
  // In "link/../missing/c.zip" realpath fails on the missing folder, so ResolvedPath climbs to
  // "link/..", gets "real" and joins the missing name back on. "link/" and "link/.." are followed
  // although Kept is asked for, because an empty last name or ".." cannot stay as a link.
  const Case cases[] = {
      {"link/a.zip", FileSystem::LastName::Kept, "real/deep/a.zip"},
      {"link/../b.zip", FileSystem::LastName::Kept, "real/b.zip"},
      {"link/../missing/c.zip", FileSystem::LastName::Kept, "real/missing/c.zip"},
      {"link/new.zip", FileSystem::LastName::Kept, "real/deep/new.zip"},
      {"file-link.zip", FileSystem::LastName::Kept, "file-link.zip"},
      {"file-link.zip", FileSystem::LastName::Followed, "real/b.zip"},
      {"link", FileSystem::LastName::Followed, "real/deep"},
      {"link", FileSystem::LastName::Kept, "link"},
      {"link/", FileSystem::LastName::Kept, "real/deep"},
      {"link/..", FileSystem::LastName::Kept, "real"},
      {"real/./deep/../b.zip", FileSystem::LastName::Kept, "real/b.zip"},
  };
  for (const Case& c : cases) {
    const bool kept = c.last == FileSystem::LastName::Kept;
    // RealPath also resolves the folders above the test folder, so the comparison needs a
    // temporary path that has no link in it.
    EXPECT_EQ(FileSystem::RealPath(folder / c.path, c.last), folder / c.real)
        << c.path << (kept ? " kept" : " followed");
  }
  // ResolvedPath gives none when realpath fails and the name left over is "..": with "missing" not
  // there, the system has no folder to go up from, even though b.zip would be found by striking
  // out the text.
  EXPECT_EQ(FileSystem::RealPath(folder / "missing/../b.zip", FileSystem::LastName::Kept),
            std::nullopt);
  EXPECT_EQ(FileSystem::RealPath("", FileSystem::LastName::Followed), std::nullopt);
}

TEST(FileSystemPosix, IdentityOfIsTheSameForEveryNameOfAFile) {
  CTempFolder folder;
  std::string file = folder.WriteFile("a.zip", "bytes");
  // The bytes are the same as in a.zip, so the inequality below shows that the identity comes from
  // the device and inode and not from the content.
  std::string other = folder.WriteFile("b.zip", "bytes");
  fs::create_hard_link(file, folder / "hard.zip");
  fs::create_symlink(file, folder / "soft.zip");
  // Two empty optionals compare equal, so without this check the comparisons below would also pass
  // if IdentityOf gave none for every name.
  ASSERT_TRUE(FileSystem::IdentityOf(file));
  EXPECT_EQ(FileSystem::IdentityOf(folder / "hard.zip"), FileSystem::IdentityOf(file));
  EXPECT_EQ(FileSystem::IdentityOf(folder / "soft.zip"), FileSystem::IdentityOf(file));
  EXPECT_NE(FileSystem::IdentityOf(other), FileSystem::IdentityOf(file));
  EXPECT_EQ(FileSystem::IdentityOf(folder / "missing.zip"), std::nullopt);
}

// Reads the bits of the entry itself, not of a link's target. The mask is 07777, so the set-id and
// sticky bits are compared along with read, write and execute, the same range CopyFile carries
// over.
fs::perms PermissionsOf(const std::string& path) {
  return fs::symlink_status(path).permissions() & fs::perms::mask;
}

// Sets the process file-creation mask for the length of a test.
class CUmaskGuard {
 public:
  // umask sets the new mask and returns the old one in the same call. The mask belongs to the
  // whole process, so it also holds for files that other threads create while the guard lives.
  explicit CUmaskGuard(mode_t mask) : m_saved(::umask(mask)) {}
  ~CUmaskGuard() { ::umask(m_saved); }
  CUmaskGuard(const CUmaskGuard&) = delete;
  CUmaskGuard& operator=(const CUmaskGuard&) = delete;

 private:
  mode_t m_saved;
};

// Selects a time zone for the length of a test; the C library reads TZ again in std::mktime.
class CTimeZoneGuard {
 public:
  explicit CTimeZoneGuard(const std::string& zone) {
    // The value is copied into a string before setenv runs, because setenv may change or
    // invalidate the text that getenv points to.
    if (const char* old = std::getenv("TZ")) m_saved = old;
    ::setenv("TZ", zone.c_str(), 1);
    Reload();
  }
  ~CTimeZoneGuard() {
    // A TZ that was unset is unset again rather than set to an empty string: the C library reads
    // an empty TZ as UTC, but a missing one as the system's own zone.
    if (m_saved) {
      ::setenv("TZ", m_saved->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    Reload();
  }
  CTimeZoneGuard(const CTimeZoneGuard&) = delete;
  CTimeZoneGuard& operator=(const CTimeZoneGuard&) = delete;

 private:
  // Converts 1 January 2000 (tm_year counts from 1900) just for the side effect: mktime must read
  // TZ anew, while localtime_r, which ToLocalTime uses, need not. Without the call ToLocalTime
  // could still work in the zone used before.
  static void Reload() {
    std::tm probe{};
    probe.tm_year = 100;
    probe.tm_mday = 1;
    probe.tm_isdst = -1;
    std::mktime(&probe);
  }
  std::optional<std::string> m_saved;
};

// One path and the answers expected from Exists, IsFolder, IsRegularFile and IsSymbolicLink. A
// link has "exists" and "link" set and the other two clear, whatever it points to.
struct KindCase {
  std::string name;
  bool exists;
  bool folder;
  bool regularFile;
  bool link;
};

// A local date and time in a zone written as a POSIX TZ string, and the moment it names. The month
// runs from 1 to 12, and the second must be even because the MS-DOS format stores it halved.
struct TimeCase {
  std::string zone;
  int year, month, day, hour, minute, second;
  int64_t utcSeconds;
};

TEST(FileSystem, APrivateFolderIsARealFolderOfOursClosedToOthers) {
  CTempFolder temp;
  // IsPrivateFolder asks for no bit in 077, whatever the owner's own bits are: 0500 & 077 is 0 and
  // passes, 0750 & 077 is 050 and fails. Each of the failing rows opens the folder to someone else
  // in a different way.
  const struct {
    const char* name;
    mode_t mode;
    bool isPrivate;
  } folders[] = {{"owner only", 0700, true},    {"owner reads", 0500, true},
                 {"group reads", 0750, false},  {"others read", 0705, false},
                 {"group writes", 0770, false}, {"everyone writes", 0777, false}};
  for (const auto& folder : folders) {
    std::string path = temp / folder.name;
    ASSERT_TRUE(FileSystem::CreateFolder(path));
    // The mode is set by chmod because CreateFolder asks for 0777 less the process mask, which
    // would make the rows depend on where the test runs.
    ASSERT_EQ(::chmod(path.c_str(), folder.mode), 0);
    EXPECT_EQ(FileSystem::IsPrivateFolder(path), folder.isPrivate) << folder.name;
  }
  std::filesystem::create_directory_symlink(temp / "owner only", temp / "link");
  EXPECT_FALSE(FileSystem::IsPrivateFolder(temp / "link")) << "a link to a private folder";
  // With mode 0600 and our own user as the owner, the file passes the checks of owner and bits, so
  // it is the type check alone that turns it down.
  std::string file = temp.WriteFile("file", "x");
  ::chmod(file.c_str(), 0600);
  EXPECT_FALSE(FileSystem::IsPrivateFolder(file));
  EXPECT_FALSE(FileSystem::IsPrivateFolder(temp / "missing"));
  std::string foreign = temp / "foreign";
  ASSERT_TRUE(FileSystem::CreatePrivateFolder(foreign));
  // Only a privileged user can give a folder away.
  if (::chown(foreign.c_str(), ::geteuid() + 1, ::getegid()) == 0) {
    // The folder was made with mode 0700, so the owner is the one thing that can make the answer
    // false. Where chown is refused, this check is passed over.
    EXPECT_FALSE(FileSystem::IsPrivateFolder(foreign)) << "a folder of another user";
  }
  ::chmod((temp / "owner reads").c_str(), 0700);
}

TEST(FileSystem, UniquePrivateFoldersAreNewOwnerOnlyAndDistinct) {
  CTempFolder temp;
  std::optional<std::string> first = FileSystem::CreateUniquePrivateFolder(temp.Path(), "run-");
  std::optional<std::string> second = FileSystem::CreateUniquePrivateFolder(temp.Path(), "run-");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  for (const std::string& path : {*first, *second}) {
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(temp.Path()));
    // rfind with position 0 can match at the very start only, so a result of 0 means that the name
    // begins with the prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind("run-", 0), 0u) << path;
    EXPECT_TRUE(FileSystem::IsFolder(path));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all) << path;
  }
  // mkdtemp makes the last folder of the path and no parents, so a missing parent gives none.
  EXPECT_FALSE(FileSystem::CreateUniquePrivateFolder(temp / "missing", "run-"));
}

TEST(FileSystem, LiesWithinIsDecidedOnTheRealFolders) {
  CTempFolder temp;
  namespace fs = std::filesystem;
  fs::create_directories(temp / "work/sub");
  // "work2" begins with the text of "work". A comparison of path prefixes would take it for a
  // folder inside; LiesWithin compares device and inode of each parent instead.
  fs::create_directories(temp / "work2");
  fs::create_directories(temp / "outside");
  temp.WriteFile("work/in.zip", "in");
  temp.WriteFile("work/sub/deep.zip", "deep");
  temp.WriteFile("outside/out.zip", "out");
  fs::create_symlink(temp / "work/in.zip", temp / "outside/link to in.zip");
  fs::create_directory_symlink(temp / "work", temp / "outside/link to work");
  // realpath fails on this link because its target is missing. ResolvedPath then reads the link
  // itself and goes on to "work/missing.zip", whose parent is the folder asked about.
  fs::create_symlink(temp / "work/missing.zip", temp / "outside/dangling into work");
  // The target is relative, so it is read from "outside", where the link lies, and leads over a
  // second link into "work".
  fs::create_symlink("link to in.zip", temp / "outside/chain");
  fs::create_symlink(temp / "outside/out.zip", temp / "work/link to out.zip");
  // The two links point at each other. realpath fails, and ResolvedPath follows them on its own,
  // with one link less allowed each time, until the count that starts at kLinkLimit (40) falls
  // below zero and it gives none.
  fs::create_symlink(temp / "outside/loop b", temp / "outside/loop a");
  fs::create_symlink(temp / "outside/loop a", temp / "outside/loop b");
  const struct {
    const char* label;
    std::string path;
    // None is an answer of its own, apart from false: the path could not be resolved, so nothing
    // is known about where it lies.
    std::optional<bool> within;
  } cases[] = {
      {"the folder itself", temp / "work", true},
      {"a file in it", temp / "work/in.zip", true},
      {"a missing file in it", temp / "work/missing.zip", true},
      {"a file below it", temp / "work/sub/deep.zip", true},
      {"a dot-dot back into it", temp / "work/sub/../in.zip", true},
      {"a link to a file in it", temp / "outside/link to in.zip", true},
      {"a chain of links into it", temp / "outside/chain", true},
      {"through a link to it", temp / "outside/link to work/in.zip", true},
      {"a missing file through a link to it", temp / "outside/link to work/new.zip", true},
      {"a dangling link into it", temp / "outside/dangling into work", true},
      {"a folder whose name starts alike", temp / "work2/x.zip", false},
      {"a file outside", temp / "outside/out.zip", false},
      {"a link in it to a file outside", temp / "work/link to out.zip", false},
      {"a dot-dot out of it", temp / "work/../outside/out.zip", false},
      {"a missing file outside", temp / "outside/missing.zip", false},
      {"a loop of links", temp / "outside/loop a", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileSystem::LiesWithin(c.path, temp / "work"), c.within) << c.label;
  }
  // The folder is looked up with stat, which follows the link, so it has the device and inode of
  // "work" itself.
  EXPECT_EQ(FileSystem::LiesWithin(temp / "work/in.zip", temp / "outside/link to work"), true)
      << "the folder named through a link";
  // A folder that is not there gives false, not none: LiesWithin checks it before it resolves the
  // path.
  EXPECT_EQ(FileSystem::LiesWithin(temp / "work/in.zip", temp / "no such folder"), false);
}

TEST(FileSystem, CreateFolderPathTakesABackslashAsPartOfAName) {
  CTempFolder temp;
  EXPECT_TRUE(FileSystem::CreateFolderPath(temp / "root/a\\b/c"));
  EXPECT_TRUE(FileSystem::IsFolder(temp / "root/a\\b/c"));
  EXPECT_FALSE(FileSystem::Exists(temp / "root/a")) << "a stray folder at the backslash";
  // The iterator gives entries in no set order, so its first one can be named here only because
  // "root" holds a single folder.
  EXPECT_EQ(fs::directory_iterator(temp / "root")->path().filename(), "a\\b");
}

TEST(FileSystem, CreateFolderPathFailsOnAnythingButAFolderInTheWay) {
  CTempFolder temp;
  temp.WriteFile("a/file", "x");
  fs::create_directories(temp / "folder");
  fs::create_directory_symlink(temp / "folder", temp / "link-to-folder");
  // Each path stops at a different point. "a/file/below" fails when its parent turns out to be a
  // file. "link-to-folder/" would pass for a folder if lstat saw the trailing separator, so
  // CreateFolderPath strips it first. The empty path is turned down at once.
  for (const std::string& path :
       {temp / "a/file", temp / "a/file/below", temp / "link-to-folder", temp / "link-to-folder/",
        temp / "link-to-folder/below", std::string()}) {
    EXPECT_FALSE(FileSystem::CreateFolderPath(path)) << path;
  }
  EXPECT_TRUE(FileSystem::IsRegularFile(temp / "a/file"));
  EXPECT_TRUE(fs::is_empty(temp / "folder")) << "nothing was made through the link";
}

TEST(FileSystem, TypeTestsNeverFollowALink) {
  CTempFolder temp;
  temp.WriteFile("file.txt", "x");
  fs::create_directory(temp / "folder");
  fs::create_directory_symlink(temp / "folder", temp / "link-to-folder");
  fs::create_symlink(temp / "file.txt", temp / "link-to-file");
  fs::create_symlink(temp / "nothing", temp / "dangling");
  // The row for "dangling" shows that Exists asks about the entry and not about what it leads to:
  // lstat succeeds on a link with no target, so something is there.
  const std::vector<KindCase> cases = {
      {"file.txt", true, false, true, false},       {"folder", true, true, false, false},
      {"link-to-folder", true, false, false, true}, {"link-to-file", true, false, false, true},
      {"dangling", true, false, false, true},       {"missing", false, false, false, false},
  };
  for (const auto& c : cases) {
    std::string path = temp / c.name;
    EXPECT_EQ(FileSystem::Exists(path), c.exists) << c.name;
    EXPECT_EQ(FileSystem::IsFolder(path), c.folder) << c.name;
    EXPECT_EQ(FileSystem::IsRegularFile(path), c.regularFile) << c.name;
    EXPECT_EQ(FileSystem::IsSymbolicLink(path), c.link) << c.name;
  }
  // LinkStatus gives none for an empty path without asking the system, and the tests of type built
  // on it then answer false.
  EXPECT_FALSE(FileSystem::Exists(""));
  EXPECT_FALSE(FileSystem::IsFolder(""));
}

// Without any write bit a file is write-protected, unless this process may write it whatever the
// bits say (root may).
TEST(FileSystem, OnlyAFileWithoutWriteBitsThatThisProcessMayNotWriteIsWriteProtected) {
  CTempFolder temp;
  // The mode becomes 0464: the owner may not write, the group may. One write bit anywhere in 0222
  // is enough for "not protected", and the function answers before it asks the system about this
  // process.
  std::string groupWritable = temp.WriteFile("group.exe", "x");
  fs::permissions(groupWritable, fs::perms::owner_read | fs::perms::group_read |
                                     fs::perms::group_write | fs::perms::others_read);
  std::string othersWritable = temp.WriteFile("others.exe", "x");
  fs::permissions(othersWritable, fs::perms::owner_read | fs::perms::others_write);
  std::string protectedFile = temp.WriteFile("protected.exe", "x");
  fs::permissions(protectedFile, fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink(protectedFile, temp / "link.exe");
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(groupWritable));
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(othersWritable));
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(temp / "link.exe"));
  // The expected answer depends on who runs the test. Root may write a file of mode 0500, so
  // faccessat succeeds for it and the file does not count as protected.
  const bool writesPastTheBits = ::geteuid() == 0;
  EXPECT_EQ(FileSystem::IsWriteProtectedFile(protectedFile), !writesPastTheBits);
  // What the answer promises: this process cannot open the file for writing.
  int fd = ::open(protectedFile.c_str(), O_WRONLY | O_CLOEXEC);
  EXPECT_EQ(fd >= 0, writesPastTheBits);
  if (fd >= 0) ::close(fd);
}

TEST(FileSystem, CreatePrivateFolderIsForTheOwnerOnlyWhateverTheMask) {
  CTempFolder temp;
  // With the mask at 0 mkdir applies the mode exactly as asked, so 0700 must come from
  // CreatePrivateFolder itself. A mask of 077 would give the same bits to a folder made with 0777
  // and hide the difference.
  CUmaskGuard mask(0);
  ASSERT_TRUE(FileSystem::CreatePrivateFolder(temp / "private"));
  EXPECT_EQ(PermissionsOf(temp / "private"), fs::perms::owner_all);
  ASSERT_TRUE(FileSystem::CreateFolder(temp / "shared"));
  EXPECT_EQ(PermissionsOf(temp / "shared"), fs::perms::all) << "plain folders follow the mask";
  // mkdir fails on a name that is taken, so a second call fails even though the folder there is
  // already private.
  EXPECT_FALSE(FileSystem::CreatePrivateFolder(temp / "private"));
}

TEST(FileSystem, ListFolderGivesNamesAndTypesWithoutDotEntries) {
  CTempFolder temp;
  temp.WriteFile("list/file.txt", "x");
  temp.WriteFile("list/.hidden", "x");
  fs::create_directory(temp / "list/sub");
  fs::create_directory_symlink(temp / "list/sub", temp / "list/link-to-folder");
  fs::create_symlink(temp / "list/file.txt", temp / "list/link-to-file");
  auto entries = FileSystem::ListFolder(temp / "list");
  ASSERT_TRUE(entries.has_value());
  // The order is by bytes: '.' comes before the letters, and "link-to-file" before
  // "link-to-folder" because 'i' is less than 'o'. Both links are Other, since ListFolder looks at
  // each entry with lstat.
  const std::vector<std::pair<std::string, FileSystem::EntryType>> expected = {
      {".hidden", FileSystem::EntryType::File},
      {"file.txt", FileSystem::EntryType::File},
      {"link-to-file", FileSystem::EntryType::Other},
      {"link-to-folder", FileSystem::EntryType::Other},
      {"sub", FileSystem::EntryType::Folder},
  };
  // The loop below runs to the expected size and indexes the listing with it, so a shorter listing
  // has to end the test here.
  ASSERT_EQ(entries->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*entries)[i].name, expected[i].first);
    EXPECT_EQ((*entries)[i].type, expected[i].second) << expected[i].first;
  }
}

TEST(FileSystem, CopyFileKeepsTheExecutableBit) {
  CTempFolder temp;
  std::string source = temp.WriteFile("themec.exe", "#!/bin/sh\nexit 0\n");
  fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  std::string fresh = temp / "fresh.exe";
  std::string replaced = temp.WriteFile("replaced.exe", "old");
  // The old file has mode 0600 and the source 0755, so the bits compared below cannot be left over
  // from the replaced file. CopyFile sets them with fchmod after opening, because the mode given
  // to open is cut by the process mask.
  fs::permissions(replaced, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(FileSystem::CopyFile(source, fresh));
  ASSERT_TRUE(FileSystem::CopyFile(source, replaced));
  EXPECT_EQ(PermissionsOf(fresh), PermissionsOf(source));
  EXPECT_EQ(PermissionsOf(replaced), PermissionsOf(source));
  EXPECT_EQ(ReadFileBytes(replaced), "#!/bin/sh\nexit 0\n");
}

TEST(FileSystem, CopyFileRefusesALinkAtTheDestinationAndLeavesItsTargetAlone) {
  CTempFolder temp;
  std::string source = temp.WriteFile("source.txt", "planted");
  std::string target = temp.WriteFile("outside/target.txt", "keep me");
  fs::create_symlink(target, temp / "link.txt");
  // Opening with O_CREAT and O_EXCL fails with EEXIST on a link even when its target is missing.
  // CreateCopyDestination then sees an entry that is not a regular file and gives up without
  // removing it.
  fs::create_symlink(temp / "outside/not-yet", temp / "dangling.txt");
  EXPECT_FALSE(FileSystem::CopyFile(source, temp / "link.txt"));
  EXPECT_FALSE(FileSystem::CopyFile(source, temp / "dangling.txt"));
  EXPECT_EQ(ReadFileBytes(target), "keep me");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "outside/not-yet")));
  EXPECT_TRUE(FileSystem::IsSymbolicLink(temp / "link.txt"));
}

TEST(FileSystem, CopyWithinTreeNamesTheSourcesFileAndCopiesAcrossFileSystems) {
  CTempFolder temp;
  std::string source = temp.WriteFile("themec.exe", "#!/bin/sh\nexit 0\n");
  fs::permissions(source, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(FileSystem::CopyWithinTree(source, temp / "linked.exe"));
  // The source's own name and "linked.exe" are the two names counted; a copy would have left the
  // count at 1.
  EXPECT_EQ(fs::hard_link_count(source), 2u) << "no second file is made on one file system";
  EXPECT_EQ(PermissionsOf(temp / "linked.exe"), PermissionsOf(source));
  // /dev/shm is a file system of its own on Linux; a link cannot reach it, a copy does.
  struct stat here {
  }, there{};
  if (::stat("/dev/shm", &there) != 0 || ::stat(temp.Path().c_str(), &here) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at /dev/shm";
  // mkdtemp writes the random characters over the X's in this string, so "other" holds the real
  // folder name afterwards.
  std::string other = "/dev/shm/zel-copy-XXXXXX";
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  std::string away = other + "/copied.exe";
  bool copied = FileSystem::CopyWithinTree(source, away);
  std::string bytes = ReadFileBytes(away);
  fs::perms permissions = PermissionsOf(away);
  // The folder lies outside the test folder, so it is removed here, with the results already read.
  // A failing ASSERT returns from the test at once and would leave it behind.
  fs::remove_all(other);
  ASSERT_TRUE(copied);
  EXPECT_EQ(bytes, "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(permissions, PermissionsOf(source));
  // Still the two names from the first call: link cannot cross file systems, so CopyWithinTree
  // went on to CopyFile, which made a separate file.
  EXPECT_EQ(fs::hard_link_count(source), 2u);
}

TEST(FileSystem, CopyWithinTreeRefusesALinkAtTheDestinationAndLeavesItsTargetAlone) {
  CTempFolder temp;
  std::string source = temp.WriteFile("source.txt", "planted");
  std::string target = temp.WriteFile("outside/target.txt", "keep me");
  fs::create_symlink(target, temp / "link.txt");
  // This link leads to the source, but it is not another name of its inode. lstat shows a link,
  // and the call fails before it compares identities, so it does not count as "already the same
  // file".
  fs::create_symlink(source, temp / "link-to-source.txt");
  EXPECT_FALSE(FileSystem::CopyWithinTree(source, temp / "link.txt"));
  EXPECT_FALSE(FileSystem::CopyWithinTree(source, temp / "link-to-source.txt"));
  EXPECT_EQ(ReadFileBytes(target), "keep me");
  EXPECT_TRUE(FileSystem::IsSymbolicLink(temp / "link.txt"));
  EXPECT_EQ(fs::hard_link_count(source), 1u);
}

TEST(FileSystem, RemoveTreeNeverFollowsALink) {
  CTempFolder temp;
  std::string outsideFile = temp.WriteFile("outside/keep.txt", "keep");
  std::string outsideSingle = temp.WriteFile("single.txt", "keep too");
  temp.WriteFile("tree/own.txt", "own");
  // unlinkat takes away a link to a folder like a file. RemoveAt opens an entry and goes into it
  // just when unlinkat reports EISDIR or EPERM, so the files behind the links are not reached.
  fs::create_directory_symlink(temp / "outside", temp / "tree/link-to-outside");
  fs::create_symlink(outsideSingle, temp / "tree/link-to-file");
  FileSystem::RemoveTree(temp / "tree");
  // symlink_status is needed because exists on a plain path follows links and would report a
  // leftover dangling link as gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "tree")));
  EXPECT_EQ(ReadFileBytes(outsideFile), "keep");
  EXPECT_EQ(ReadFileBytes(outsideSingle), "keep too");
}

TEST(FileSystem, RemoveTreeOfALinkRemovesOnlyTheLink) {
  CTempFolder temp;
  std::string outsideFile = temp.WriteFile("outside/keep.txt", "keep");
  fs::create_directory_symlink(temp / "outside", temp / "link");
  FileSystem::RemoveTree(temp / "link");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "link")));
  EXPECT_EQ(ReadFileBytes(outsideFile), "keep");
}

TEST(FileSystem, DosTimeIsLocalTimeAndRoundTrips) {
  // The sign in a POSIX TZ string counts west of UTC, so "ZET-3" is three hours ahead and its
  // moment is 10800 seconds less than the UTC0 row's. The two EST5EDT rows lie on either side of
  // the clock change: noon in July is 16:00 UTC, 8:30:10 in January is 13:30:10 UTC. 1980 and 2107
  // (1980 + 127) are the ends of the seven-bit year, and the last moment no longer fits in 32
  // bits.
  const std::vector<TimeCase> cases = {
      {"UTC0", 2020, 2, 29, 23, 59, 58, 1583020798},
      {"ZET-3", 2020, 2, 29, 23, 59, 58, 1583009998},
      {"EST5EDT,M3.2.0,M11.1.0", 2021, 7, 1, 12, 0, 0, 1625155200},
      {"EST5EDT,M3.2.0,M11.1.0", 2021, 1, 15, 8, 30, 10, 1610717410},
      {"UTC0", 1980, 1, 1, 0, 0, 0, 315532800},
      {"UTC0", 2107, 12, 31, 23, 59, 58, 4354819198},
  };
  for (const auto& c : cases) {
    CTempFolder temp;
    // The guard has to live through both directions of the conversion, since SecondsFromDos and
    // ToLocalTime each read the zone of the process. It is undone before the next row sets its
    // own.
    CTimeZoneGuard zone(c.zone);
    std::string file = temp.WriteFile("dated.txt", "x");
    std::string label = c.zone + " " + std::to_string(c.year) + "-" + std::to_string(c.month) +
                        "-" + std::to_string(c.day);
    // For 2020-02-29 23:59:58 the date half is 40 << 9 | 2 << 5 | 29 = 0x505D and the time half 23
    // << 11 | 59 << 5 | 29 = 0xBF7D, which gives 0x505DBF7D. Second 58 is stored as 29 and doubled
    // again when read.
    uint32_t dos = DosDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(FileSystem::SecondsFromDos(dos), std::optional<int64_t>(c.utcSeconds)) << label;
    ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(file, dos)) << label;
    auto written = FileSystem::LastWriteTime(file);
    ASSERT_TRUE(written.has_value()) << label;
    EXPECT_EQ(*written, c.utcSeconds) << label;
    auto local = FileSystem::ToLocalTime(*written);
    ASSERT_TRUE(local.has_value()) << label;
    EXPECT_EQ(local->year, c.year) << label;
    // LocalTime counts months from 0, the table from 1.
    EXPECT_EQ(local->month, c.month - 1) << label;
    EXPECT_EQ(local->day, c.day) << label;
    EXPECT_EQ(local->hour, c.hour) << label;
    EXPECT_EQ(local->minute, c.minute) << label;
    EXPECT_EQ(local->second, c.second) << label;
  }
}

TEST(FileSystem, CurrentFolderHandlesPathsLongerThan255Characters) {
  CTempFolder temp;
  // Declared after the test folder, so it is destroyed first: the process has left the folder
  // before the cleanup of "temp" begins.
  CCurrentFolderGuard guard;
  std::string deep = temp.Path();
  // Five names of 90 characters with their separators add 455 characters to the path, while each
  // name alone stays below the usual limit of 255 for one name.
  for (int i = 0; i < 5; ++i) deep += "/" + std::string(90, static_cast<char>('a' + i));
  ASSERT_TRUE(FileSystem::CreateFolderPath(deep));
  // getcwd reports the folder without links, so the expected text is the canonical path and not
  // "deep", which may go through one.
  std::string canonical = fs::canonical(deep).string();
  ASSERT_GT(canonical.size(), 255u);
  ASSERT_TRUE(FileSystem::SetCurrentFolder(deep));
  EXPECT_EQ(FileSystem::CurrentFolder(), canonical);
  EXPECT_EQ(FileSystem::FullPath("x.zip"), canonical + "/x.zip");
}

TEST(FileSystem, FullPathResolvesRelativeDotAndDotDot) {
  CTempFolder temp;
  CCurrentFolderGuard guard;
  fs::create_directories(temp / "base/work");
  ASSERT_TRUE(FileSystem::SetCurrentFolder(temp / "base/work"));
  // Taken from CurrentFolder because FullPath puts relative paths after that same text, which can
  // differ from the test folder's path if a link leads to it.
  std::string work = *FileSystem::CurrentFolder();
  std::string base = HostPath::FolderOf(work);
  // FullPath works on the text alone and looks nothing up, so missing names are fine. ".." at the
  // root has nothing to remove and stays at "/", empty parts between separators are dropped, and a
  // trailing separator is kept except that "/" does not become "//". In "dir\\..\\x" there is no
  // separator, so the whole text is one name and its dots mean nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.zip", work + "/a.zip"},
      {"./a.zip", work + "/a.zip"},
      {"sub/../a.zip", work + "/a.zip"},
      {"../a.zip", base + "/a.zip"},
      {"..", base},
      {".", work},
      {"missing/deeper/x", work + "/missing/deeper/x"},
      {"/abs/./b/../c", "/abs/c"},
      {"/..", "/"},
      {"/", "/"},
      {"//a//b", "/a/b"},
      {"out/", work + "/out/"},
      {"back\\slash.zip", work + "/back\\slash.zip"},
      {"\\lead", work + "/\\lead"},
      {"dir\\..\\x", work + "/dir\\..\\x"},
      {"trail\\", work + "/trail\\"},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FileSystem::FullPath(path), expected) << "path \"" << path << "\"";
  }
  // An empty path gives none; it does not stand for the current folder as "." does.
  EXPECT_FALSE(FileSystem::FullPath("").has_value());
}

}  // namespace
