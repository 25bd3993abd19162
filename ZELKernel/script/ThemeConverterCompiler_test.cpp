// Tests of the converter's compiler step: the script it compiles, putting the compiler in place,
// running it and its log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/ThemeConverter.h"
#include "platform/HostPath.h"
#include "testing/CompilerAndResourceStepTest.h"
#include "testing/LuaCheck.h"
#include "testing/TempFolder.h"
#include "theme/ThemeResource.h"

namespace fs = std::filesystem;
using namespace CompilerAndResourceStep;

// Runs conversions with small test compilers and checks what the compiler step leaves behind: the
// script, both tools, the skin, the log and the error id. The tools are taken from the process's
// current folder, here m_tools, and copied into QTheme, where the compiler then runs with its
// output going to ZEL_log.txt in the base folder. The current folder belongs to the whole process,
// so several tests check that it is m_tools again afterwards, on success and on failure.
TEST_F(CompilerAndResourceStepTest, ScriptLeftInTheWorkTreeIsValidLuaWithImagesAndColours) {
  CThemeConverter converter;
  Convert(converter, MakePackage());
  std::string script = ReadFileBytes(QTheme() + "/theme.lua");
  EXPECT_NE(script.find("back = Image.from(\"./res/images/bg.png\");\r\n"), std::string::npos);
  EXPECT_NE(script.find("mail = Image.from(\"./res/images/mail.png\");\r\n"), std::string::npos);
  EXPECT_NE(script.find("text = Color.rgb(10,20,30);\r\n"), std::string::npos);
  EXPECT_EQ(LuaCheck::CompileError(QTheme() + "/theme.lua"), "");
}

TEST_F(CompilerAndResourceStepTest, CompilerIsCopiedAndRunInTheOutputFolderWithItsOutputInTheLog) {
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), CopyingCompiler());
  // Equal bytes are not enough: on POSIX the copy can be started only if the right to execute is
  // copied too.
  EXPECT_TRUE((fs::status(QTheme() + "/themec.exe").permissions() & fs::perms::owner_exec) !=
              fs::perms::none);
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.lua"), "-- companion\n");
  std::string skin = InQTheme("mybluetheme-skin.bar");
  EXPECT_EQ(LogText(), CopyingCompilerLog(QTheme(), skin, InQTheme("theme.lua")));
  EXPECT_EQ(ReadFileBytes(skin), ReadFileBytes(QTheme() + "/theme.lua"));
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

// An earlier version, or anything else an earlier run left there, never runs in their place.
TEST_F(CompilerAndResourceStepTest, ToolsInTheOutputFolderAreReplacedByTheInstalledOnes) {
  // This compiler would write "earlier compiler" to the log if it ran, so the log shows which of
  // the two was started.
  WriteProgram(m_base, "ZEL-Temp/QTheme/themec.exe", StandInBytes({"out", "earlier compiler"}));
  m_base.WriteFile("ZEL-Temp/QTheme/themec.lua", "-- earlier companion\n");
  fs::permissions(m_base / "ZEL-Temp", fs::perms::owner_all);
  fs::permissions(m_base / "ZEL-Temp/QTheme", fs::perms::owner_all);
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), CopyingCompiler());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.lua"), "-- companion\n");
  EXPECT_EQ(LogText().find("earlier compiler"), std::string::npos) << LogText();
  // A search with rfind from position 0 can match only at the very start, so the log must begin
  // with the output folder.
  EXPECT_EQ(LogText().rfind(QTheme() + "\n", 0), 0u) << LogText();
}

TEST_F(CompilerAndResourceStepTest, MissingCompanionInTheOutputFolderBringsBothToolsAgain) {
  // Only the compiler is put there, without its companion, and it differs from the installed one.
  // Finding the installed bytes afterwards shows that a compiler already in place does not stop
  // the copying.
  WriteProgram(m_base, "ZEL-Temp/QTheme/themec.exe", StandInBytes({"exit", "1"}));
  fs::permissions(m_base / "ZEL-Temp", fs::perms::owner_all);
  fs::permissions(m_base / "ZEL-Temp/QTheme", fs::perms::owner_all);
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), CopyingCompiler());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.lua"), "-- companion\n");
}

TEST_F(CompilerAndResourceStepTest, CompilerMissingEverywhereGivesId10BeforeAnyProcessStarts) {
  fs::remove(m_tools / "themec.exe");
  // CompileThemeScript copies the tools before it creates the log. A missing tool therefore ends
  // the step while the old log is still untouched; with the order reversed this text would be
  // lost.
  m_base.WriteFile("ZEL_log.txt", "log of an earlier run");
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorBarConverterError);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Bar_converter_error");
  EXPECT_EQ(LogText(), "log of an earlier run") << "the log is made only when the compiler runs";
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, CompanionMissingFromTheToolFolderGivesId10) {
  // The compiler itself is present and is copied first; the missing companion alone must make
  // CopyCompilerTools fail.
  fs::remove(m_tools / "themec.lua");
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorBarConverterError);
}

TEST_F(CompilerAndResourceStepTest, CompilerThatCannotBeStartedGivesId16AndTheFolderComesBack) {
  std::string path = m_tools.WriteFile("themec.exe", "not a program");
  // The file can still be read, so copying it succeeds and id 10 is not raised. Only the start
  // fails: RunAndWait then gives no exit code, which CompileThemeScript turns into id 16.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblem);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Res_compilation_problem");
  // CompileThemeScript returns early here, so the folder must come back through the end of the
  // CScopedCurrentFolder scope, not through a call at the end of the step.
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, CompilerThatLeavesNoSkinGivesId7) {
  // This compiler does start, and CompileThemeScript accepts whatever exit code it gets. The
  // failure is therefore id 7, for the skin that is not there, and not id 16, which stands for a
  // run that never took place.
  WriteProgram(m_tools, "themec.exe", FailingCompiler());
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, MakePackage()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblemLog);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Res_compilation_problem_log");
  EXPECT_EQ(LogText(), "theme.lua:3: unexpected symbol\n");
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}

TEST_F(CompilerAndResourceStepTest, LogHoldsOnlyTheLatestRun) {
  // The old log is far longer than the new message of 31 characters, so a log opened without being
  // emptied would show a tail of old text.
  m_base.WriteFile("ZEL_log.txt", std::string(5000, 'o') + "\nold run\n");
  WriteProgram(m_tools, "themec.exe", FailingCompiler());
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(LogText(), "theme.lua:3: unexpected symbol\n");
}

TEST_F(CompilerAndResourceStepTest, PathsWithSpacesAndQuotesReachTheCompilerWhole) {
  // Windows names hold no double quote.
  std::string name = HostPath::kNativeStyle == HostPath::PathStyle::Posix
                         ? "with space \"quoted\" 'single' $(x)"
                         : "with space 'single' $(x)";
  std::string base = m_packages / name;
  // Going through u8string makes the path read the bytes as UTF-8 on every platform; a plain
  // string would be read in the system's own narrow encoding on Windows.
  fs::create_directories(fs::path(std::u8string(base.begin(), base.end())));
  UseTempBase(base);
  CThemeConverter converter;
  Convert(converter, MakePackage());
  std::string folder = HostPath::Join(HostPath::Join(base, "ZEL-Temp"), "QTheme");
  EXPECT_EQ(ReadFileBytes(HostPath::Join(base, "ZEL_log.txt")),
            CopyingCompilerLog(folder, HostPath::Join(folder, "mybluetheme-skin.bar"),
                               HostPath::Join(folder, "theme.lua")));
  EXPECT_TRUE(FileSystem::Exists(HostPath::Join(folder, "mybluetheme-skin.bar")));
}

// Calls the steps directly on a converter that has converted nothing, so each must notice the
// missing output theme itself. Each failure replaces the id of the one before. CompileThemeScript
// gives id 16 and not 10 because it checks the theme before it calls CopyCompilerTools.
TEST_F(CompilerAndResourceStepTest, CompilerStepsWithoutAnOutputThemeFail) {
  CThemeConverter converter;
  EXPECT_FALSE(converter.CopyCompilerTools());
  EXPECT_EQ(converter.GetErrorId(), ErrorBarConverterError);
  EXPECT_FALSE(converter.CompileThemeScript());
  EXPECT_EQ(converter.GetErrorId(), ErrorResCompilationProblem);
  EXPECT_FALSE(converter.CopyResources());
  EXPECT_EQ(converter.GetErrorId(), ErrorPointerToResourceIsNull);
  EXPECT_EQ(FileSystem::CurrentFolder(), m_tools.Path());
}
