// Tests of the exclusive advisory file lock: who waits for whom, and what a child process holds.
#include "platform/FileLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"
#include "platform/Process.h"
#include "testing/LockWatch.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const char kFlock[] = "/usr/bin/flock";
constexpr int kBusy = 42;

// Runs flock from util-linux: without waiting, it exits with kBusy while the lock is held.
std::optional<int> TryLockFromAnotherProcess(const std::string& path) {
  return Process::RunAndWait(kFlock, {"-n", "-E", std::to_string(kBusy), path, "true"},
                             fs::path(path).parent_path().string(), nullptr);
}

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kFlock)) GTEST_SKIP() << kFlock << " (util-linux) is not installed";
    if (!fs::exists("/proc/locks")) GTEST_SKIP() << "/proc/locks is not available";
  }
  CTempFolder m_temp;
};

TEST_F(FileLockTest, AcquireCreatesTheLockFile) {
  std::string path = m_temp / "ZEL-Temp.lock";
  CFileLock lock;
  EXPECT_FALSE(lock.IsHeld());
  ASSERT_TRUE(lock.Acquire(path));
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_TRUE(fs::is_regular_file(path));
}

TEST_F(FileLockTest, AnotherProcessCannotTakeAHeldLock) {
  std::string path = m_temp / "ZEL-Temp.lock";
  CFileLock lock;
  ASSERT_TRUE(lock.Acquire(path));
  EXPECT_EQ(TryLockFromAnotherProcess(path), kBusy);
  lock.Release();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(TryLockFromAnotherProcess(path), 0);
}

TEST_F(FileLockTest, DestructionReleasesTheLock) {
  std::string path = m_temp / "ZEL-Temp.lock";
  {
    CFileLock lock;
    ASSERT_TRUE(lock.Acquire(path));
    ASSERT_EQ(TryLockFromAnotherProcess(path), kBusy);
  }
  EXPECT_EQ(TryLockFromAnotherProcess(path), 0);
}

TEST_F(FileLockTest, AnotherProcessWaitsUntilTheLockIsReleased) {
  std::string path = m_temp / "ZEL-Temp.lock";
  CFileLock lock;
  ASSERT_TRUE(lock.Acquire(path));
  std::atomic<bool> childDone{false};
  std::atomic<bool> released{false};
  bool releasedBeforeChild = false;
  std::optional<int> childCode;
  std::thread runner([&] {
    childCode = Process::RunAndWait(kFlock, {path, "true"}, m_temp.Path(), nullptr);
    releasedBeforeChild = released;
    childDone = true;
  });
  WaitUntilSomeoneWaitsOrDone(path, childDone);
  released = true;
  lock.Release();
  runner.join();
  EXPECT_EQ(childCode, 0);
  EXPECT_TRUE(releasedBeforeChild) << "the child took the lock while it was held";
}

TEST_F(FileLockTest, AChildProcessDoesNotInheritTheLock) {
  std::string path = m_temp / "ZEL-Temp.lock";
  CFileLock lock;
  ASSERT_TRUE(lock.Acquire(path));
  std::string script = m_temp.WriteFile(
      "fds.sh", "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done\nexit 0\n");
  fs::permissions(script, fs::perms::owner_all);
  std::string logPath = m_temp / "child.log";
  CFile log = CFile::CreateForWrite(logPath);
  ASSERT_TRUE(log.IsOpen());
  EXPECT_EQ(Process::RunAndWait(script, {}, m_temp.Path(), &log), 0);
  ASSERT_TRUE(log.Close());
  std::string openFiles = ReadFileBytes(logPath);
  EXPECT_NE(openFiles.find(logPath), std::string::npos) << "the listing shows the child's log";
  EXPECT_EQ(openFiles.find("ZEL-Temp.lock"), std::string::npos) << openFiles;
}

TEST_F(FileLockTest, AcquireRefusesASymbolicLink) {
  std::string target = m_temp / "elsewhere.lock";
  std::string path = m_temp / "ZEL-Temp.lock";
  fs::create_symlink(target, path);
  CFileLock lock;
  EXPECT_FALSE(lock.Acquire(path));
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(FileLockTest, AcquireFailsInAMissingFolder) {
  CFileLock lock;
  EXPECT_FALSE(lock.Acquire(m_temp / "missing/ZEL-Temp.lock"));
  EXPECT_FALSE(lock.IsHeld());
}

TEST_F(FileLockTest, AcquiringAgainMovesTheLockToTheNewFile) {
  std::string first = m_temp / "first.lock";
  std::string second = m_temp / "second.lock";
  CFileLock lock;
  ASSERT_TRUE(lock.Acquire(first));
  ASSERT_TRUE(lock.Acquire(second));
  EXPECT_EQ(TryLockFromAnotherProcess(first), 0);
  EXPECT_EQ(TryLockFromAnotherProcess(second), kBusy);
}

}  // namespace
