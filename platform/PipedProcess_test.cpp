// Tests of a program read through a pipe while it runs: output, environment, folder, kill.
#include "platform/PipedProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/FileSystem.h"
#include "testing/TempFolder.h"

namespace {

// Drives the tests' child program through CPipedProcess, with its arguments as a small script of
// what to print, report and return. The tests start it, read until ReadSome gives false and then
// ask Wait for the code.
const std::string kChild = ZEL_TEST_CHILD;

std::string ReadAll(CPipedProcess& process) {
  std::string output;
  while (process.ReadSome(output)) {
  }
  return output;
}

TEST(PipedProcess, OutputArgumentsFolderAndVariablesReachTheCaller) {
  CTempFolder temp;
  CPipedProcess process;
  ASSERT_TRUE(process.Start(kChild,
                            {"out", "a b", "out", "%s", "pwd", "env", "ZEL_PIPE_TEST",
                             "err", "err", "stdin", "exit", "3"},
                            temp.Path(), {{"ZEL_PIPE_TEST", "v=1"}}));
  // The text sent to standard error must be missing here, and the value "v=1" must keep its own
  // '='.
  EXPECT_EQ(ReadAll(process),
            "a b\n%s\n" + *FileSystem::FullPath(temp.Path()) + "\nv=1\nnothing-to-read\n");
  EXPECT_EQ(process.Wait(), 3);
  // The second call returns the stored code, as the child has been reaped already.
  EXPECT_EQ(process.Wait(), 3);
}

TEST(PipedProcess, AProgramThatCannotStartIsReported) {
  CTempFolder temp;
  CPipedProcess missing;
  EXPECT_FALSE(missing.Start(temp / "no-such-program", {}, "", {}));
  EXPECT_EQ(missing.Wait(), std::nullopt);
  CPipedProcess badFolder;
  EXPECT_FALSE(badFolder.Start(kChild, {}, temp / "no-such-folder", {}));
}

TEST(PipedProcess, KillFromAnotherThreadEndsAWaitingRead) {
  CPipedProcess process;
  ASSERT_TRUE(process.Start(kChild, {"out", "started", "sleep", "30000"}, "", {}));
  std::string output;
  // This read returns once the child has written, so the kill below hits a running program.
  ASSERT_TRUE(process.ReadSome(output));
  EXPECT_EQ(output, "started\n");
  auto begin = std::chrono::steady_clock::now();
  std::thread killer([&process] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    process.Kill();
  });
  EXPECT_FALSE(process.ReadSome(output));
  killer.join();
  EXPECT_EQ(process.Wait(), 128 + 9);
  // The bound is far below the child's sleep, so only the kill can have ended the read in time.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  process.Kill();  // after the end: nothing is signalled
}

}  // namespace
