// Tests of a program read through a pipe while it runs: output, environment, folder, kill.
#include "platform/PipedProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

std::string WriteScript(const CTempFolder& temp, const std::string& body) {
  std::string path = temp.WriteFile("child.sh", "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

std::string ReadAll(CPipedProcess& process) {
  std::string output;
  while (process.ReadSome(output)) {
  }
  return output;
}

TEST(PipedProcess, OutputArgumentsFolderAndVariablesReachTheCaller) {
  CTempFolder temp;
  std::string script = WriteScript(
      temp,
      "echo \"$1|$2\"; pwd; echo \"$ZEL_PIPE_TEST\"; echo err >&2; read x; echo \"in:$x\"\n"
      "exit 3\n");
  CPipedProcess process;
  ASSERT_TRUE(process.Start(script, {"a b", "%s"}, temp.Path(), {{"ZEL_PIPE_TEST", "v=1"}}));
  EXPECT_EQ(ReadAll(process), "a b|%s\n" + fs::canonical(temp.Path()).string() + "\nv=1\nin:\n");
  EXPECT_EQ(process.Wait(), 3);
  EXPECT_EQ(process.Wait(), 3);
}

TEST(PipedProcess, AProgramThatCannotStartIsReported) {
  CTempFolder temp;
  CPipedProcess missing;
  EXPECT_FALSE(missing.Start(temp / "no-such-program", {}, "", {}));
  EXPECT_EQ(missing.Wait(), std::nullopt);
  CPipedProcess badFolder;
  EXPECT_FALSE(badFolder.Start("/bin/true", {}, temp / "no-such-folder", {}));
}

TEST(PipedProcess, KillFromAnotherThreadEndsAWaitingRead) {
  CTempFolder temp;
  std::string script = WriteScript(temp, "echo started\nexec sleep 30\n");
  CPipedProcess process;
  ASSERT_TRUE(process.Start(script, {}, "", {}));
  std::string output;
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
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  process.Kill();  // after the end: nothing is signalled
}

}  // namespace
