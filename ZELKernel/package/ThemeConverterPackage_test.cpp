// Tests of the converter's package step, run through whole conversions: the package as other
// readers see it, and each failure id.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "kernel/ThemeConverter.h"
#include "testing/ExternalZipCheck.h"
#include "testing/PackageConversionTest.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;
using namespace PackageConversion;

// Checks the package, the error and the state of the work tree after whole conversions. Each case
// prepares its circumstances before calling Convert: leftovers in the theme folder, a compiler
// that vanishes, an output folder that does not exist, or an archive already at the output path.
TEST_F(PackageConversionTest, FilesLeftByAnEarlierRunAreNotPacked) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  FileSystem::CreateFolderPath(QTheme());
  // Neither extension is one the package leaves out, so these files stay out only if they are gone
  // before packing starts.
  m_base.WriteFile("ZEL-Temp/QTheme/left-over.png", "earlier");
  m_base.WriteFile("ZEL-Temp/QTheme/earlier-skin-bar.cdf", "earlier");
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  std::set<std::string> names;
  for (const auto& entry : ReadZipFixture(Output())) names.insert(entry.name);
  EXPECT_EQ(names, (std::set<std::string>{"mybluetheme-skin.bar", "mybluetheme-wallpaper.jpg",
                                          "mybluetheme-wallpaper.cdf", "mybluetheme-skin-bar.cdf",
                                          "MyBlue.cdf"}));
  EXPECT_FALSE(fs::exists(QTheme() + "/left-over.png"));
}

TEST_F(PackageConversionTest, CompilerMissingFromTheCurrentFolderGives22BeforeAnyArchive) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The compiler is gone from the tool folder by the time the package is made.
  WriteProgram(m_tools, "themec.exe", Compiler({"remove", m_tools / "themec.exe"}));
  // CreatePackage looks up the compiler in the current folder at packing time, so one that deletes
  // itself while compiling is missed only then. The package creator's error becomes the
  // converter's.
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorCompilerOrPathInvalid);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Compiler_or_path_invalid");
  EXPECT_TRUE(fs::exists(QTheme() + "/mybluetheme-skin.bar")) << "the skin was compiled";
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PackageConversionTest, OutputPathInAMissingFolderGives20AndKeepsTheWorkTree) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The last argument asks for the work tree to be removed, which a failed run does not do.
  EXPECT_FALSE(Convert(converter, input, m_packages / "missing/MyBlue.zip", true));
  EXPECT_EQ(converter.GetErrorId(), ErrorZipProblem);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Zip_problem");
  // The missing parent folder is not created for the package.
  EXPECT_FALSE(fs::exists(m_packages / "missing"));
  EXPECT_TRUE(fs::exists(QTheme() + "/MyBlue.cdf")) << "a failed run removes nothing";
}

TEST_F(PackageConversionTest, RemovalAfterSuccessTakesTheWorkTreeAndKeepsThePackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output(), true)) << converter.GetErrorText();
  EXPECT_FALSE(fs::exists(m_base / "ZEL-Temp"));
  // Five entries: the skin, the wallpaper, and one descriptor each for the wallpaper, the skin and
  // the theme.
  EXPECT_EQ(ReadZipFixture(Output()).size(), 5u);
}

TEST_F(PackageConversionTest, ExistingPackageIsReplaced) {
  // A real archive stands at the output path, so if the new entries were merely added to it,
  // stale.txt would still be listed.
  ASSERT_TRUE(WriteZipFixture(Output(), {{"stale.txt", std::string(10000, 's')}}));
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  for (const auto& entry : ReadZipFixture(Output())) EXPECT_NE(entry.name, "stale.txt");
}
