// Tests of starting a program by full path with its output in a log and waiting for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/Process.h"
#include "platform/Process_test.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Writes an executable shell script and returns its full path.
std::string WriteScript(const CTempFolder& temp, const std::string& name, const std::string& body) {
  // The first line names the interpreter, so the system can run the file directly by its path.
  std::string path = temp.WriteFile(name, "#!/bin/sh\n" + body);
  // Without the execute permission the start itself would fail, as the test with plain.txt
  // expects.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  return path;
}

TEST(Process, StandardOutputAndErrorGoToTheLog) {
  CTempFolder temp;
  std::string script = WriteScript(temp, "talk.sh", "echo to-out\necho to-err >&2\necho again\n");
  auto [code, log] = RunLogged(temp, script, {}, temp.Path());
  EXPECT_EQ(code, 0);
  // Both streams end in the same log, so the lines stand in the order in which the script wrote
  // them.
  EXPECT_EQ(log, "to-out\nto-err\nagain\n");
}

TEST(Process, TheExitCodeComesBack) {
  CTempFolder temp;
  // An exit status keeps 8 bits, so 255 is the highest value that can come back unchanged.
  for (int expected : {0, 1, 7, 255}) {
    std::string script = WriteScript(temp, "exit.sh", "exit " + std::to_string(expected) + "\n");
    auto [code, log] = RunLogged(temp, script, {}, temp.Path());
    EXPECT_EQ(code, expected);
  }
}

TEST(Process, ADeathBySignalIsNoSuccess) {
  CTempFolder temp;
  // In the shell, $$ is its own process id: the script kills itself with a signal it cannot catch.
  std::string script = WriteScript(temp, "die.sh", "kill -9 $$\n");
  auto [code, log] = RunLogged(temp, script, {}, temp.Path());
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 128 + 9);
}

TEST(Process, StandardInputIsEmpty) {
  CTempFolder temp;
  // The failed read shows that the input is at its end, and the link shows which file it is. The
  // $$ still names the shell inside readlink, so the shell's own input is looked up.
  std::string script =
      WriteScript(temp, "read.sh",
                  "if read line; then echo \"read:$line\"; else echo nothing-to-read; fi\n"
                  "readlink /proc/$$/fd/0\n");
  auto [code, log] = RunLogged(temp, script, {}, temp.Path());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log, "nothing-to-read\n/dev/null\n");
}

TEST(Process, RunsInTheWorkFolder) {
  CTempFolder temp;
  fs::create_directories(temp / "work here");
  std::string script = WriteScript(temp, "where.sh", "pwd -P\necho made > made.txt\n");
  auto [code, log] = RunLogged(temp, script, {}, temp / "work here");
  EXPECT_EQ(code, 0);
  // The script prints the physical folder, so the expected path has its symbolic links resolved
  // too.
  EXPECT_EQ(log, fs::canonical(temp / "work here").string() + "\n");
  EXPECT_EQ(ReadFileBytes(temp / "work here/made.txt"), "made\n");
}

TEST(Process, ArgumentsArriveOneByOneUnchanged) {
  CTempFolder temp;
  // The brackets make an empty argument visible and show where each one begins and ends.
  std::string script = WriteScript(temp, "args.sh", "for a in \"$@\"; do echo \"[$a]\"; done\n");
  // A shell between caller and program would split the space, expand * and $HOME and trip over the
  // lone quote.
  auto [code, log] =
      RunLogged(temp, script, {"-o", "my skin.bar", "", "*", "$HOME", "a\"b"}, temp.Path());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log, "[-o]\n[my skin.bar]\n[]\n[*]\n[$HOME]\n[a\"b]\n");
}

TEST(Process, AProgramPathWithSpacesWorks) {
  CTempFolder temp;
  // The script prints the path it was started by, which must arrive whole despite the spaces.
  std::string script = WriteScript(temp, "folder with spaces/the compiler.exe", "echo \"$0\"\n");
  auto [code, log] = RunLogged(temp, script, {}, temp.Path());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log, script + "\n");
}

TEST(Process, AMissingOrNonExecutableProgramGivesNoCode) {
  CTempFolder temp;
  std::string plain = temp.WriteFile("plain.txt", "echo never\n");
  fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
  // Three different failures: no such file, a file without execute permission and a folder.
  for (const std::string& program : {temp / "missing.exe", plain, temp.Path()}) {
    auto [code, log] = RunLogged(temp, program, {}, temp.Path());
    EXPECT_FALSE(code.has_value()) << program;
    // The failure is told by the missing code alone; nothing about it may reach the log.
    EXPECT_EQ(log, "") << program;
  }
}

TEST(Process, TheProgramIsNotLookedUpAlongThePath) {
  CTempFolder temp;
  // A search along PATH would find sh and print "found", so the missing code shows that none took
  // place.
  auto [code, log] = RunLogged(temp, "sh", {"-c", "echo found"}, temp.Path());
  EXPECT_FALSE(code.has_value());
  EXPECT_EQ(log, "");
}

TEST(Process, AMissingWorkFolderGivesNoCode) {
  CTempFolder temp;
  // The script would leave a file beside itself, outside the missing folder, so a run in any other
  // folder would be noticed.
  std::string script = WriteScript(temp, "ok.sh", "echo ran > \"$0.ran\"\n");
  auto [code, log] = RunLogged(temp, script, {}, temp / "missing");
  EXPECT_FALSE(code.has_value());
  EXPECT_FALSE(fs::exists(script + ".ran"));
}

TEST(Process, OutputIsDiscardedWithoutALog) {
  CTempFolder temp;
  // The $( ) gives its subshell a pipe as output, but /proc/$$ still leads to the outer shell,
  // whose real outputs are meant. They are written to files because what the script echoes is
  // lost.
  std::string script = WriteScript(temp, "quiet.sh",
                                   "out=$(readlink /proc/$$/fd/1)\nerr=$(readlink /proc/$$/fd/2)\n"
                                   "echo \"$out\" > out.txt\necho \"$err\" > err.txt\necho lost\n");
  EXPECT_EQ(Process::RunAndWait(script, {}, temp.Path(), nullptr), 0);
  EXPECT_EQ(ReadFileBytes(temp / "out.txt"), "/dev/null\n");
  EXPECT_EQ(ReadFileBytes(temp / "err.txt"), "/dev/null\n");
}

TEST(Process, TheChildWritesAfterWhatTheLogAlreadyHolds) {
  CTempFolder temp;
  std::string script = WriteScript(temp, "mid.sh", "echo child\n");
  std::string logPath = temp / "shared.log";
  CFile log = CFile::CreateForWrite(logPath);
  ASSERT_TRUE(log.Write(std::string("before\n")));
  EXPECT_EQ(Process::RunAndWait(script, {}, temp.Path(), &log), 0);
  ASSERT_TRUE(log.Write(std::string("after\n")));
  ASSERT_TRUE(log.Close());
  EXPECT_EQ(ReadFileBytes(logPath), "before\nchild\nafter\n");
}

TEST(Process, TheChildGetsNoOtherOpenFileOfTheCaller) {
  CTempFolder temp;
  // This file stays open while the script runs, so an inherited descriptor would show up in its
  // list.
  CFile unrelated = CFile::CreateForWrite(temp / "unrelated.txt");
  ASSERT_TRUE(unrelated.IsOpen());
  // The pattern can also match a descriptor that is gone when readlink looks at it; the final exit
  // keeps that failure out of the code.
  std::string script =
      WriteScript(temp, "fds.sh", "for f in /proc/$$/fd/*; do readlink \"$f\"; done\nexit 0\n");
  auto [code, log] = RunLogged(temp, script, {}, temp.Path());
  EXPECT_EQ(code, 0);
  // Finding the log first proves that the list was really made, so the absence checked next means
  // something.
  EXPECT_NE(log.find("run.log"), std::string::npos) << log;
  EXPECT_EQ(log.find("unrelated.txt"), std::string::npos) << log;
}

// The signals stay blocked only while the program is being started: it runs with the caller's
// mask, and what the caller ignores it ignores too, as a plain fork and exec would give it.
TEST(Process, TheProgramGetsTheCallersSignalMaskAndIgnoredSignals) {
  CTempFolder temp;
  sigset_t blocked;
  sigset_t previousMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  // The old mask is kept both to restore it and to work out what the child should report.
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);
  struct sigaction ignore {};
  struct sigaction previousAction {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGUSR1, &ignore, &previousAction), 0);
  // With exec, grep takes the shell's place and reads its own status, so the mask and the ignored
  // signals are those handed down from the start.
  std::string script =
      WriteScript(temp, "signals.sh", "exec grep -E '^Sig(Blk|Ign)' /proc/self/status\n");
  auto [code, log] = RunLogged(temp, script, {}, temp.Path());
  // The caller's state is put back before the checks, so a failing one cannot leave it changed for
  // later tests.
  sigaction(SIGUSR1, &previousAction, nullptr);
  pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
  EXPECT_EQ(code, 0);
  // Bit n - 1 stands for signal n.
  unsigned long long mask = 0;
  unsigned long long ignored = 0;
  ASSERT_EQ(sscanf(log.c_str(), "SigBlk: %llx\nSigIgn: %llx", &mask, &ignored), 2) << log;
  unsigned long long callerMask = 0;
  for (int signal = 1; signal < 64; ++signal) {
    // Signal n moves to bit n - 1: where SIGUSR2 is 12, it is bit 11, or 0x800.
    if (sigismember(&previousMask, signal) == 1) callerMask |= 1ull << (signal - 1);
  }
  // The mask must match exactly, so a signal left blocked by the start would fail here as well.
  EXPECT_EQ(mask, callerMask | (1ull << (SIGUSR2 - 1))) << log;
  // Only the one bit is tested, as the caller may have been ignoring other signals already.
  EXPECT_NE(ignored & (1ull << (SIGUSR1 - 1)), 0u) << log;
}

}  // namespace
