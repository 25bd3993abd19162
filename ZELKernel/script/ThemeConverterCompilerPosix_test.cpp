// Tests of the converter's compiler step that need what only POSIX systems have: symbolic
// links, which wine does not make.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "testing/CompilerAndResourceStepTest.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;
using namespace CompilerAndResourceStep;

TEST_F(CompilerAndResourceStepTest, LinkAtTheLogPathIsNotFollowed) {
  std::string target = m_packages.WriteFile("victim.txt", "keep me");
  fs::create_symlink(target, m_base / "ZEL_log.txt");
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(target), "keep me");
  EXPECT_TRUE(fs::exists(QTheme() + "/mybluetheme-skin.bar")) << "the compiler ran without a log";
}


// Tools that no one may write are linked into the output folder where this process cannot write
// them either: the installed files run, and nothing is made. A process that may write past the
// permission bits (root) gets copies, which no write of its into the work tree carries back.
TEST_F(CompilerAndResourceStepTest, WriteProtectedToolsAreLinkedOnlyWhereThisProcessCannotWriteThem) {
  const std::string tools[] = {"themec.exe", "themec.lua"};
  const auto allWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const std::string& tool : tools) {
    fs::permissions(m_tools / tool, allWrite, fs::perm_options::remove);
  }
  const bool linked = ::geteuid() != 0;
  CThemeConverter converter;
  Convert(converter, MakePackage());
  for (const std::string& tool : tools) {
    EXPECT_EQ(FileSystem::IsSameFile(QTheme() + "/" + tool, m_tools / tool), linked) << tool;
    EXPECT_EQ(ReadFileBytes(QTheme() + "/" + tool), ReadFileBytes(m_tools / tool)) << tool;
  }
  std::string skin = QTheme() + "/mybluetheme-skin.bar";
  EXPECT_EQ(LogText(), CopyingCompilerLog(QTheme(), skin, QTheme() + "/theme.lua"));
  EXPECT_EQ(ReadFileBytes(skin), ReadFileBytes(QTheme() + "/theme.lua"));
  for (const std::string& tool : tools) {
    fs::permissions(m_tools / tool, fs::perms::owner_write, fs::perm_options::add);
  }
}

// A tool that can be written is copied, also where an earlier run left the installed file itself.
TEST_F(CompilerAndResourceStepTest, WritableToolsAreCopiedOverTheInstalledFileAnEarlierRunLinked) {
  const std::string tools[] = {"themec.exe", "themec.lua"};
  {
    CThemeConverter first;  // holds the work folder until it ends
    Convert(first, MakePackage());
  }
  for (const std::string& tool : tools) {
    fs::remove(QTheme() + "/" + tool);
    fs::create_hard_link(m_tools / tool, QTheme() + "/" + tool);
  }
  CThemeConverter second;
  Convert(second, MakePackage());
  for (const std::string& tool : tools) {
    EXPECT_FALSE(FileSystem::IsSameFile(QTheme() + "/" + tool, m_tools / tool)) << tool;
    EXPECT_EQ(ReadFileBytes(QTheme() + "/" + tool), ReadFileBytes(m_tools / tool)) << tool;
  }
  EXPECT_EQ(ReadFileBytes(m_tools / "themec.exe"), CopyingCompiler());
  std::string skin = QTheme() + "/mybluetheme-skin.bar";
  EXPECT_EQ(LogText(), CopyingCompilerLog(QTheme(), skin, QTheme() + "/theme.lua"));
}
