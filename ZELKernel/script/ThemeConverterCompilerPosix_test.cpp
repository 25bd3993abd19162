// Tests of the converter's compiler step that need what only POSIX systems have: symbolic
// links, which wine does not make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/ThemeConverter.h"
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

