// Tests of the fallback temporary base on POSIX systems: its permission bits, links and owner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/TempBase.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kVariables = {"ZEL_TEST_TEMP_FIRST"};

// Uses lstat, so a link at the path is described itself and not the folder it points to. On
// failure the test is marked failed and the zeroed status is returned.
struct stat LinkStatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// The choice with no variable set and this fallback folder.
TempBaseChoice FindWithFallback(const std::string& fallback) {
  CScopedEnvironment environment;
  environment.Unset(kVariables[0]);
  return TempBase::Find(kVariables, fallback);
}

// Each case gets its own test folder, arranges the fallback's path, lets Find choose, and then
// checks both the choice and that a refused entry kept its type and bits.
TEST(TempBasePosix, AFallbackIsUsedOnlyWhileItIsAPrivateFolderOfOurs) {
  struct Case {
    std::string label;
    // Puts something at the fallback's path, given the test's folder.
    std::function<void(const CTempFolder&, const std::string& fallback)> arrange;
    bool usable;
    // What lies at the fallback's path afterwards: its type and permission bits.
    mode_t type;
    mode_t permissions;
  };
  auto folderWithMode = [](mode_t mode) {
    // An ASSERT that fails in here leaves only this lambda, so the case still runs on to its
    // expectations.
    return [mode](const CTempFolder&, const std::string& fallback) {
      ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
      // mkdir strips the bits of the process's file creation mask, so the exact mode is set
      // afterwards: under a mask of 022, asking mkdir for 0777 would give 0755.
      ASSERT_EQ(::chmod(fallback.c_str(), mode), 0);
    };
  };
  // The target lies below the test's folder: "private" is made for every case, while "nowhere"
  // never is, which leaves the link dangling.
  auto linkTo = [](const std::string& target) {
    return [target](const CTempFolder& temp, const std::string& fallback) {
      fs::create_directory_symlink(temp / target, fallback);
    };
  };
  // The 0777 expected of the two links is what Linux reports for any symbolic link; it says
  // nothing about the target.
  const std::vector<Case> cases = {
      {"nothing there yet: made private", [](const CTempFolder&, const std::string&) {}, true,
       S_IFDIR, 0700},
      {"a private folder", folderWithMode(0700), true, S_IFDIR, 0700},
      {"a folder others may read", folderWithMode(0755), false, S_IFDIR, 0755},
      {"a folder everyone may write", folderWithMode(0777), false, S_IFDIR, 0777},
      {"a folder the group may pass", folderWithMode(0710), false, S_IFDIR, 0710},
      {"a folder others may write into with the sticky bit", folderWithMode(01733), false, S_IFDIR,
       01733},
      {"a link to a private folder of ours", linkTo("private"), false, S_IFLNK, 0777},
      {"a link to nothing", linkTo("nowhere"), false, S_IFLNK, 0777},
  };
  for (const Case& c : cases) {
    CTempFolder temp;
    // The link's target is itself private and ours, so a refusal in that case can come only from
    // the link.
    ASSERT_EQ(::mkdir((temp / "private").c_str(), 0700), 0);
    const std::string fallback = temp / "ZelTmp-me";
    c.arrange(temp, fallback);

    TempBaseChoice choice = FindWithFallback(fallback);

    EXPECT_EQ(choice.path, fallback) << c.label;
    EXPECT_EQ(choice.usable, c.usable) << c.label;
    struct stat after = LinkStatusOf(fallback);
    EXPECT_EQ(after.st_mode & S_IFMT, c.type) << c.label;
    EXPECT_EQ(after.st_mode & 07777, c.permissions)
        << c.label << ": a refused one is left as it is";
    EXPECT_EQ(after.st_uid, ::geteuid()) << c.label;
    EXPECT_FALSE(fs::exists(temp / "nowhere")) << c.label << ": nothing is made through a link";
    EXPECT_TRUE(fs::is_empty(temp / "private")) << c.label;
  }
}

TEST(TempBasePosix, AFallbackMadeUnderAnOpenFileCreationMaskIsPrivate) {
  CTempFolder temp;
  const std::string fallback = temp / "ZelTmp-me";
  // The mask belongs to the whole process, so it is put back before any expectation. With a mask
  // of 0 nothing is stripped from the requested mode, so the 0700 must come from the creation
  // itself.
  mode_t saved = ::umask(0);
  TempBaseChoice choice = FindWithFallback(fallback);
  ::umask(saved);
  EXPECT_TRUE(choice.usable);
  EXPECT_EQ(LinkStatusOf(fallback).st_mode & 07777, 0700u);
}

TEST(TempBasePosix, AFallbackOfAnotherUserIsRefused) {
  CTempFolder temp;
  const std::string fallback = temp / "ZelTmp-me";
  ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
  // Picks an id that differs from the effective user even when the test itself runs as 65534.
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  // Giving a folder away usually takes root's rights, so an ordinary user's run ends here as
  // skipped. The mode stays 0700, which leaves the owner as the only ground for refusal.
  if (::chown(fallback.c_str(), other, other) != 0) {
    GTEST_SKIP() << "this user cannot give a folder to another user";
  }
  TempBaseChoice choice = FindWithFallback(fallback);
  EXPECT_EQ(choice.path, fallback);
  EXPECT_FALSE(choice.usable);
  struct stat after = LinkStatusOf(fallback);
  EXPECT_EQ(after.st_uid, other) << "left to its owner";
  EXPECT_EQ(after.st_mode & 07777, 0700u);
}

}  // namespace
