// Tests of the exclusive file lock on every system: a second holder, in this process or in a
// child (the tests' child program), waits until the first lets go.
#include "platform/FileLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "testing/LockWatch.h"
#include "testing/TempFolder.h"

namespace {

const std::string kChild = ZEL_TEST_CHILD;

TEST(FileLock, ASecondLockWaitsUntilTheFirstIsReleased) {
  CTempFolder temp;
  std::string path = temp / "ZEL-Temp.lock";
  CFileLock first;
  ASSERT_TRUE(first.Acquire(path));
  EXPECT_TRUE(FileSystem::IsRegularFile(path));
  std::atomic<bool> released{false};
  std::atomic<bool> secondDone{false};
  bool secondAcquired = false;
  bool releasedBeforeSecond = false;
  std::thread waiter([&] {
    CFileLock second;
    secondAcquired = second.Acquire(path);
    releasedBeforeSecond = released;
    secondDone = true;
  });
  WaitUntilSomeoneWaitsOrDone(path, secondDone);
  released = true;
  first.Release();
  waiter.join();
  EXPECT_TRUE(secondAcquired);
  EXPECT_TRUE(releasedBeforeSecond) << "the second lock was taken while the first was held";
}

TEST(FileLock, AnotherProcessWaitsUntilTheLockIsReleasedAndInheritsNothing) {
  CTempFolder temp;
  std::string path = temp / "ZEL-Temp.lock";
  CFileLock held;
  ASSERT_TRUE(held.Acquire(path));
  std::atomic<bool> childDone{false};
  std::optional<int> childCode;
  std::thread child([&] {
    childCode =
        Process::RunAndWait(kChild, {"lock", path, "write", "took.txt", "x"}, temp.Path(), nullptr);
    childDone = true;
  });
  WaitUntilSomeoneWaitsOrDone(path, childDone);
  EXPECT_FALSE(FileSystem::Exists(temp / "took.txt")) << "the child took a held lock";
  held.Release();
  child.join();
  EXPECT_EQ(childCode, 0);
  EXPECT_TRUE(FileSystem::Exists(temp / "took.txt"));
  // A child started while the lock is held does not hold it after this process lets go.
  ASSERT_TRUE(held.Acquire(path));
  EXPECT_EQ(Process::RunAndWait(kChild, {"exit", "0"}, temp.Path(), nullptr), 0);
  held.Release();
  CFileLock again;
  EXPECT_TRUE(again.Acquire(path));
}

TEST(FileLock, AcquireFailsInAMissingFolderAndMovesToANewFile) {
  CTempFolder temp;
  CFileLock lock;
  EXPECT_FALSE(lock.Acquire(temp / "missing/ZEL-Temp.lock"));
  EXPECT_FALSE(lock.IsHeld());
  ASSERT_TRUE(lock.Acquire(temp / "a.lock"));
  ASSERT_TRUE(lock.Acquire(temp / "b.lock"));
  CFileLock other;
  EXPECT_TRUE(other.Acquire(temp / "a.lock")) << "the first file is free again";
}

}  // namespace
