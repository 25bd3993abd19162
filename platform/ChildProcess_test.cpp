// Tests of a started program, with the tests' child program on every system: where its output
// goes, its arguments, folder and variables, its exit, and a kill that ends what it started.
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

// Drives a started program end to end: the arguments given to the test child are small commands
// that it carries out in order, such as "out o1 err e1", and the tests compare what comes back
// through the pipe, the logs, the exit code and the files it writes. Where a pipe is used, it is
// read to its end before Wait, because a child blocked on a full pipe would never exit. That a
// killed process is really gone is shown by a file it would have written later, looked for after
// that time has passed.
const std::string kChild = ZEL_TEST_CHILD;

// ReadSome appends to the text, so the loop needs no body. It ends once the last writer has closed
// the pipe, and without a pipe it gives an empty text at once; neither tells that the child has
// ended, which takes Wait.
std::string ReadAll(CChildProcess& child) {
  std::string output;
  while (child.ReadSome(output)) {
  }
  return output;
}

// Waits up to ten seconds for the file to appear.
bool Appears(const std::string& path) {
  // The steady clock keeps the limit at ten seconds even when the system time is changed
  // meanwhile.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!FileSystem::Exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Stands in the table for a ChildOutput, which needs the address of a log that is created anew for
// each case.
enum class Target { Nothing, Log, OtherLog, Pipe };

struct StreamCase {
  const char* name;
  Target output;
  Target errors;
  std::string piped;     // what the pipe gives
  std::string logged;    // what the log holds after its "before\n"
  std::string otherLog;  // what the other log holds
};

TEST(ChildProcess, EachStreamGoesWhereItIsSent) {
  // Every row runs the same commands: o1 to output, e1 to errors, o2 to output. A stream on its
  // own therefore gives "o1\no2\n" or "e1\n", while a shared target must give "o1\ne1\no2\n",
  // which also proves that the order across the two streams is kept.
  const std::vector<StreamCase> cases = {
      {"nothing", Target::Nothing, Target::Nothing, "", "", ""},
      {"output piped", Target::Pipe, Target::Nothing, "o1\no2\n", "", ""},
      {"errors piped", Target::Nothing, Target::Pipe, "e1\n", "", ""},
      {"both piped", Target::Pipe, Target::Pipe, "o1\ne1\no2\n", "", ""},
      {"both logged", Target::Log, Target::Log, "", "o1\ne1\no2\n", ""},
      {"output logged", Target::Log, Target::Pipe, "e1\n", "o1\no2\n", ""},
      {"two logs", Target::Log, Target::OtherLog, "", "o1\no2\n", "e1\n"},
  };
  for (const StreamCase& c : cases) {
    CTempFolder temp;
    CFile log = CFile::CreateForWrite(temp / "run.log");
    CFile otherLog = CFile::CreateForWrite(temp / "other.log");
    // Text already in the log shows that the child continues at the file's position; a child that
    // began at the start would overwrite it.
    ASSERT_TRUE(log.Write(std::string("before\n")));
    auto to = [&](Target target) {
      switch (target) {
        case Target::Nothing: return ChildOutput::Nothing();
        case Target::Log: return ChildOutput::To(&log);
        case Target::OtherLog: return ChildOutput::To(&otherLog);
        case Target::Pipe: return ChildOutput::Pipe();
      }
      return ChildOutput::Nothing();
    };
    CChildProcess child;
    ASSERT_TRUE(child.Start({kChild, {"out", "o1", "err", "e1", "out", "o2"}, temp.Path(), {},
                             to(c.output), to(c.errors)}))
        << c.name;
    EXPECT_EQ(ReadAll(child), c.piped) << c.name;
    // For the rows without a pipe this is the only step that waits for the child, so it must come
    // before the logs are written to and compared.
    EXPECT_EQ(child.Wait(), 0) << c.name;
    // The child's handle shares its file position with this one, so this line must land behind the
    // child's text: "both logged" ends up as "before\no1\ne1\no2\nafter\n".
    ASSERT_TRUE(log.Write(std::string("after\n")));
    ASSERT_TRUE(log.Close());
    ASSERT_TRUE(otherLog.Close());
    EXPECT_EQ(ReadFileBytes(temp / "run.log"), "before\n" + c.logged + "after\n") << c.name;
    EXPECT_EQ(ReadFileBytes(temp / "other.log"), c.otherLog) << c.name;
  }
}

// Names beyond the ANSI code page of any Windows system, and the texts that the command line's
// quoting must give back as they are.
TEST(ChildProcess, ArgumentsArriveOneByOneUnchanged) {
  const std::vector<std::string> arguments = {
      "-o",
      "my skin.bar",
      "",
      "*",
      "%TEMP%",
      "$HOME",
      "a\"b",
      "back\\slash\\",
      "\\\"",
      "C:\\x y\\",
      "\t tab",
      "Caf\xC3\xA9",
      "\xE4\xB8\xBB\xE9\xA1\x8C-\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x9E",
      "\xF0\x9F\x98\x80 smile",
      "ends in a dot.",
  };
  CTempFolder temp;
  std::vector<std::string> command = {"args"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  CChildProcess child;
  ASSERT_TRUE(child.Start({kChild, command, temp.Path(), {}, ChildOutput::Pipe(), {}}));
  std::string expected;
  // The brackets make the borders visible: the empty argument must arrive as "[]", and one split
  // at its space would show as two lines.
  for (const auto& argument : arguments) expected += "[" + argument + "]\n";
  EXPECT_EQ(ReadAll(child), expected);
  EXPECT_EQ(child.Wait(), 0);
}

TEST(ChildProcess, VariablesAreSetReplacedAndRemovedAndTheRestInherited) {
  CScopedEnvironment environment;
  environment.Set("ZEL_CHILD_KEPT", "kept");
  environment.Set("ZEL_CHILD_REPLACED", "old");
  environment.Set("ZEL_CHILD_REMOVED", "there");
  CTempFolder temp;
  CChildProcess child;
  // ZEL_CHILD_KEPT is not among the changes, so it can only arrive by inheritance. The value
  // "new=1" checks that just the first "=" separates name from value.
  ChildRequest request{kChild,
                       {"env", "ZEL_CHILD_KEPT", "env", "ZEL_CHILD_REPLACED", "env",
                        "ZEL_CHILD_REMOVED", "env", "ZEL_CHILD_NEW"},
                       temp.Path(),
                       {{"ZEL_CHILD_REPLACED", "new=1"},
                        {"ZEL_CHILD_REMOVED", std::nullopt},
                        {"ZEL_CHILD_NEW", "\xE2\x98\x82 caf\xC3\xA9"}},
                       ChildOutput::Pipe(),
                       {}};
  ASSERT_TRUE(child.Start(request));
  EXPECT_EQ(ReadAll(child), "kept\nnew=1\n(unset)\n\xE2\x98\x82 caf\xC3\xA9\n");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(Environment::Get("ZEL_CHILD_REPLACED"), "old") << "the caller's own stays";
}

TEST(ChildProcess, RunsInTheWorkFolderWithNothingOnItsInput) {
  CTempFolder temp;
  std::string folder = temp / "work \xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80 \xF0\x9F\x98\x80";
  ASSERT_TRUE(FileSystem::CreateFolder(folder));
  CChildProcess child;
  ASSERT_TRUE(child.Start(
      {kChild, {"stdin", "pwd", "write", "made.txt", "made"}, folder, {}, ChildOutput::Pipe(), {}}));
  // The null device reports its end at once, so the child finds nothing to read instead of waiting
  // for input.
  EXPECT_EQ(ReadAll(child), "nothing-to-read\n" + *FileSystem::FullPath(folder) + "\n");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ReadFileBytes(folder + "/made.txt"), "made");
}

TEST(ChildProcess, TheExitCodeComesBackOnEveryWait) {
  CTempFolder temp;
  // 255 is the largest code that survives on POSIX systems, where the wait status keeps eight
  // bits; 256 would come back as 0.
  for (int expected : {0, 1, 3, 255}) {
    CChildProcess child;
    ASSERT_TRUE(child.Start({kChild, {"exit", std::to_string(expected)}, "", {}, {}, {}}));
    std::string output;
    EXPECT_FALSE(child.ReadSome(output)) << "no pipe was asked for";
    EXPECT_EQ(child.Wait(), expected);
    // The second call answers from the stored code; on POSIX systems the process has been reaped
    // by then and could not be waited for again.
    EXPECT_EQ(child.Wait(), expected);
  }
}

TEST(ChildProcess, AProgramThatCannotStartIsReportedAndLeavesNothingRunning) {
  CTempFolder temp;
  std::string plain = temp.WriteFile("plain.txt", "not a program");
  // In the last row the program itself is good and only its folder is missing, so the failure must
  // be reported for the folder too, not just for the program.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {temp / "missing.exe", ""},
      {plain, ""},
      {temp.Path(), ""},
      {"zel_test_child", ""},  // a bare name is not looked up
      {kChild, temp / "missing folder"},
  };
  for (const auto& [program, folder] : cases) {
    CChildProcess child;
    EXPECT_FALSE(child.Start(
        {program, {"write", "ran.txt", "x"}, folder, {}, ChildOutput::Pipe(), {}}))
        << program << " in " << folder;
    // A failed Start leaves the process and pipe members at -1, so the three calls that follow
    // must return at once and do nothing.
    std::string output;
    EXPECT_FALSE(child.ReadSome(output)) << program;
    EXPECT_EQ(child.Wait(), std::nullopt) << program;
    child.Kill();
  }
  EXPECT_FALSE(FileSystem::Exists(temp / "ran.txt"));
}

TEST(ChildProcess, AKillFromAnotherThreadEndsAWaitingRead) {
  CChildProcess child;
  ASSERT_TRUE(child.Start({kChild, {"out", "started", "sleep", "30000"}, "", {}, ChildOutput::Pipe(), {}}));
  std::string output;
  // Reading the first line proves that the child is running and has reached its sleep or is about
  // to, so the next read has nothing left to return and must wait.
  ASSERT_TRUE(child.ReadSome(output));
  EXPECT_EQ(output, "started\n");
  auto begin = std::chrono::steady_clock::now();
  std::thread killer([&child] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Kill can get through because ReadSome does not hold the lock while it waits.
    child.Kill();
  });
  // An EXPECT, not an ASSERT: leaving the test before the join would destroy a running
  // std::thread, which terminates the whole test program.
  EXPECT_FALSE(child.ReadSome(output));
  killer.join();
  EXPECT_EQ(child.Wait(), 128 + 9);
  // Far below the child's sleep of 30 seconds, so it was the kill that ended the read.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
  child.Kill();  // after the end: nothing happens
  EXPECT_EQ(child.Wait(), 128 + 9);
}

// A converter killed while its compiler runs takes the compiler with it: the compiler would
// otherwise go on writing into a work tree that the next run uses.
TEST(ChildProcess, AKillEndsWhatTheProgramStarted) {
  CTempFolder temp;
  std::string begun = temp / "begun.txt";
  std::string late = temp / "late.txt";
  CChildProcess child;
  // The child starts a second one, which writes the first file, sleeps 1.5 seconds and writes the
  // other.
  ASSERT_TRUE(child.Start({kChild,
                           {"run", kChild, "write", begun, "x", "sleep", "1500", "write", late, "y"},
                           "",
                           {},
                           {},
                           {}}));
  // Without this wait the kill could come before the second program began, and the missing late
  // file would prove nothing.
  ASSERT_TRUE(Appears(begun));
  child.Kill();
  EXPECT_EQ(child.Wait(), 128 + 9);
  // Counted from the kill, 2.5 seconds outlast the 1.5 second sleep by one second, so a survivor
  // would have written its file by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(FileSystem::Exists(late)) << "the program's own child outlived it";
}

TEST(ChildProcess, AProgramStillRunningEndsWithItsHandle) {
  CTempFolder temp;
  std::string late = temp / "late.txt";
  {
    // Neither Kill nor Wait is called here: the destructor at the end of this block has to do
    // both.
    CChildProcess child;
    ASSERT_TRUE(child.Start({kChild, {"sleep", "1500", "write", late, "y"}, "", {}, {}, {}}));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  EXPECT_FALSE(FileSystem::Exists(late));
}

}  // namespace
