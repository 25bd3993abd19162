// Tests of starting a program and waiting for it, with the tests' child program on every system:
// its output in the log, its exit code, its arguments through the command line, its folder and
// its standard input.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Process.h"
#include "platform/Process_test.h"
#include "testing/TempFolder.h"

namespace {

// Runs the tests' child program through Process::RunAndWait, mostly by way of RunLogged, which
// gives back the exit code and the log's text. The child's arguments are commands that it carries
// out in turn, so one run can print, write a file and choose its exit code. What the child saw is
// judged by its log and by the files it leaves.
const std::string kChild = ZEL_TEST_CHILD;

TEST(Process, OutputErrorAndExitCodeComeBack) {
  CTempFolder temp;
  for (int expected : {0, 1, 7, 255}) {
    auto [code, log] = RunLogged(temp, kChild,
                                 {"out", "to-out", "err", "to-err", "out", "again", "exit",
                                  std::to_string(expected)},
                                 temp.Path());
    EXPECT_EQ(code, expected);
    // The text for standard error stands between the two others, so the streams must share one
    // place in the log.
    EXPECT_EQ(log, "to-out\nto-err\nagain\n");
  }
}

TEST(Process, ArgumentsArriveOneByOneUnchanged) {
  CTempFolder temp;
  // Each text is one that quoting can spoil: an empty one, a wildcard, a variable, quotes and
  // non-ASCII letters. In "C:\x y\" the space calls for quotes on a Windows command line, and the
  // last backslash must not escape the closing one.
  const std::vector<std::string> arguments = {
      "-o", "my skin.bar", "", "*", "%TEMP%", "a\"b", "back\\slash\\", "\\\"", "C:\\x y\\", "\xC3\xA9t\xC3\xA9"};
  std::vector<std::string> command = {"args"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  auto [code, log] = RunLogged(temp, kChild, command, temp.Path());
  EXPECT_EQ(code, 0);
  std::string expected;
  for (const auto& argument : arguments) expected += "[" + argument + "]\n";
  EXPECT_EQ(log, expected);
}

TEST(Process, StandardInputIsEmptyAndTheWorkFolderIsSet) {
  CTempFolder temp;
  ASSERT_TRUE(FileSystem::CreateFolder(temp / "work here"));
  auto [code, log] = RunLogged(temp, kChild, {"stdin", "pwd", "write", "made.txt", "made"},
                               temp / "work here");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log, "nothing-to-read\n" + *FileSystem::FullPath(temp / "work here") + "\n");
  // The child was given a relative name, so the file's place proves its current folder.
  EXPECT_EQ(ReadFileBytes(temp / "work here/made.txt"), "made");
}

TEST(Process, AProgramPathWithSpacesAndWideCharactersWorks) {
  CTempFolder temp;
  // The bytes are two Greek letters in UTF-8, so the path also has to survive the change to wide
  // characters on Windows.
  std::string copy = temp / "folder with spaces \xCE\xB1\xCE\xB2/the compiler.exe";
  ASSERT_TRUE(FileSystem::CreateFolderPath(HostPath::FolderOf(copy)));
  ASSERT_TRUE(FileSystem::CopyFile(kChild, copy));
  auto [code, log] = RunLogged(temp, copy, {"out", "ran"}, temp.Path());
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log, "ran\n");
}

// Windows starts no child in a folder of MAX_PATH - 1 characters or more; such a folder is
// given to it in its short form.
TEST(Process, AWorkFolderPastThePathLimitIsTheChildsFolder) {
  CTempFolder temp;
  // The path grows by whole folder names until it has at least 300 bytes, well past the 260 of
  // MAX_PATH.
  std::string deep = temp.Path();
  while (deep.size() < 300) deep += "/a folder with a long name \xCE\xB1";
  ASSERT_TRUE(FileSystem::CreateFolderPath(deep));
  auto [code, log] = RunLogged(temp, kChild, {"write", "made.txt", "made", "out", "ran"}, deep);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(log, "ran\n");
  EXPECT_EQ(ReadFileBytes(deep + "/made.txt"), "made");
}

TEST(Process, MissingProgramsAndFoldersGiveNoCode) {
  CTempFolder temp;
  std::string plain = temp.WriteFile("plain.txt", "not a program");
  // The last name has no folder: on Windows a search along PATH would find cmd.exe and print
  // "found".
  for (const std::string& program : {temp / "missing.exe", plain, temp.Path(), std::string("cmd.exe")}) {
    auto [code, log] = RunLogged(temp, program, {"/c", "echo found"}, temp.Path());
    EXPECT_FALSE(code.has_value()) << program;
    EXPECT_EQ(log, "") << program;
  }
  auto [code, log] = RunLogged(temp, kChild, {"write", "ran.txt", "x"}, temp / "missing");
  EXPECT_FALSE(code.has_value());
  // The code alone would not show whether the child had run, so the file it would have written is
  // looked for too.
  EXPECT_FALSE(FileSystem::Exists(temp / "missing/ran.txt"));
}

TEST(Process, OutputIsDiscardedWithoutALogAndAppendedToOne) {
  CTempFolder temp;
  EXPECT_EQ(Process::RunAndWait(kChild, {"out", "lost", "err", "lost too"}, temp.Path(), nullptr), 0);
  std::string logPath = temp / "shared.log";
  CFile log = CFile::CreateForWrite(logPath);
  ASSERT_TRUE(log.Write(std::string("before\n")));
  // The log is still open here and already holds a line, which the child's output must follow and
  // not replace.
  EXPECT_EQ(Process::RunAndWait(kChild, {"out", "child"}, temp.Path(), &log), 0);
  ASSERT_TRUE(log.Write(std::string("after\n")));
  ASSERT_TRUE(log.Close());
  EXPECT_EQ(ReadFileBytes(logPath), "before\nchild\nafter\n");
}

}  // namespace
