// Tests of themec.exe with paths in any script, as the kernel hands them over: every path lies
// below the user's temporary folder, whose name may hold characters of no ANSI code page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestScripts.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "testing/TempFolder.h"

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry :
       FileSystem::ListFolder(folder).value_or(std::vector<FileSystem::FolderEntry>{}))
    names.insert(entry.name);
  return names;
}

struct RunResult {
  std::optional<int> exitCode;
  std::string output;
};

RunResult RunThemec(const CTempFolder& temp, const std::vector<std::string>& arguments,
                    const std::string& workFolder) {
  std::string logPath = temp / "themec.log";
  RunResult run;
  {
    CFile log = CFile::CreateForWrite(logPath);
    run.exitCode = Process::RunAndWait(THEMEC_EXE, arguments, workFolder, &log);
  }
  run.output = ReadFileBytes(logPath);
  return run;
}

struct NameCase {
  const char* label;
  std::string folder;  // the theme folder, below the test's own
  std::string skin;    // the skin's file name in it
};

// "Café" has no form in code page 932 but the look-alike "Cafe"; the others have none in any
// ANSI code page. A name may end in "." as a content file's final name does.
const std::vector<NameCase> kNames = {
    {"accent", "Caf\xC3\xA9", "caf\xC3\xA9-skin.bar"},
    {"cjk", "\xE3\x83\x86\xE3\x83\xBC\xE3\x83\x9E \xE4\xB8\xBB\xE9\xA2\x98",
     "\xE4\xB8\xBB\xE9\xA2\x98-skin.bar"},
    {"astral", "\xF0\x9F\x98\x80 smile", "\xF0\x9F\x98\x80-skin.bar"},
    {"dots", "dotted.folder", "named.-skin.bar."},
};

TEST(ThemecNames, PathsInAnyScriptReachTheCompilerAsTheyAre) {
  for (const NameCase& c : kNames) {
    CTempFolder temp;
    std::string theme = temp / c.folder;
    temp.WriteFile(c.folder + "/res/images/idle.png", std::string("\x89PNG\r\n\x1a\n", 8) + "i");
    std::string script = temp.WriteFile(c.folder + "/theme.lua", KernelScript());
    std::string skin = theme + "/" + c.skin;
    RunResult run = RunThemec(temp, {"-o", skin, script}, theme);
    EXPECT_EQ(run.exitCode, 0) << c.label << ": " << run.output;
    EXPECT_EQ(Names(theme), (std::set<std::string>{c.skin, "res", "theme.lua"})) << c.label;
    EXPECT_NE(run.output.find(c.skin), std::string::npos) << c.label << ": " << run.output;
  }
}

// The temporary file's name is the skin's with a suffix: a skin name of the longest length a
// folder takes leaves no room for it, and the failure leaves the folder as it was.
TEST(ThemecNames, AFailureToCreateTheTemporaryFileLeavesNoTemporaryFolder) {
  CTempFolder temp;
  std::string theme = temp / "theme";
  temp.WriteFile("theme/res/images/idle.png", std::string("\x89PNG\r\n\x1a\n", 8) + "i");
  std::string script = temp.WriteFile("theme/theme.lua", KernelScript());
  std::string skin = theme + "/" + std::string(246, 'n') + "-skin.bar";
  RunResult run = RunThemec(temp, {"-o", skin, script}, theme);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("cannot create a temporary file"), std::string::npos) << run.output;
  EXPECT_EQ(Names(theme), (std::set<std::string>{"res", "theme.lua"}));
}

}  // namespace
