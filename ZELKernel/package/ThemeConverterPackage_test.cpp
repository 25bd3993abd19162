// Tests of the converter's package step, run through whole conversions: the package as other
// readers see it, and each failure id.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "kernel/ThemeConverter.h"
#include "platform/HostPath.h"
#include "testing/ExternalZipCheck.h"
#include "testing/PackageConversionTest.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;
using namespace PackageConversion;

// The creator packs whatever suitable files it finds in the folder, old ones included, so the
// converter has to clear them out before a run. Both names planted here would otherwise be packed.
TEST_F(PackageConversionTest, FilesLeftByAnEarlierRunAreNotPacked) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  FileSystem::CreateFolderPath(QTheme());
  m_base.WriteFile("ZEL-Temp/QTheme/left-over.png", "earlier");
  m_base.WriteFile("ZEL-Temp/QTheme/earlier-skin-bar.cdf", "earlier");
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  std::set<std::string> names;
  for (const auto& entry : ReadZipFixture(Output())) names.insert(entry.name);
  // The parentheses around the set are needed: the preprocessor would take the commas between the
  // braces for separate macro arguments.
  EXPECT_EQ(names, (std::set<std::string>{"mybluetheme-skin.bar", "mybluetheme-wallpaper.jpg",
                                          "mybluetheme-wallpaper.cdf", "mybluetheme-skin-bar.cdf",
                                          "MyBlue.cdf"}));
  EXPECT_FALSE(fs::exists(QTheme() + "/left-over.png"));
}

// The compiler script deletes itself once it has done its work, so compiling succeeds and
// CreatePackage, which looks in the current folder again, no longer finds it. The id reaches the
// converter through the error it copies from the creator.
TEST_F(PackageConversionTest, CompilerMissingFromTheCurrentFolderGives22BeforeAnyArchive) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The compiler is gone from the tool folder by the time the package is made.
  m_tools.WriteFile("themec.exe", std::string(kCompiler) + "rm -f '" + m_tools / "themec.exe'\n");
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorCompilerOrPathInvalid);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Compiler_or_path_invalid");
  EXPECT_TRUE(fs::exists(QTheme() + "/mybluetheme-skin.bar")) << "the skin was compiled";
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PackageConversionTest, OutputPathInAMissingFolderGives20AndKeepsTheWorkTree) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The last argument asks for the work tree to be removed, but that applies to a successful run
  // only. The descriptors written before the package step stay.
  EXPECT_FALSE(Convert(converter, input, m_packages / "missing/MyBlue.zip", true));
  EXPECT_EQ(converter.GetErrorId(), ErrorZipProblem);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Zip_problem");
  EXPECT_FALSE(fs::exists(m_packages / "missing"));
  EXPECT_TRUE(fs::exists(QTheme() + "/MyBlue.cdf")) << "a failed run removes nothing";
}

// The added shell line writes a file beside the compiler's output, its second argument. The four
// backslashes become two in the script and one in the file name, giving "a\b.png" in the folder
// that is about to be packed.
TEST_F(PackageConversionTest, FileThatCannotBeAddedGives19AndTheArchiveIsStillReadable) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  // The compiler leaves a file whose name holds a separator, which no flat entry can carry.
  m_tools.WriteFile("themec.exe",
                    std::string(kCompiler) + "printf x > \"$(dirname \"$2\")/a\\\\b.png\"\n");
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorFileNotAddedToZip);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_File_not_added_to_zip_package");
  // Unlike the failures with 20 and 22, this one leaves a file at the output path, so its presence
  // does not mean that the conversion succeeded.
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadWithPython(Output());
  EXPECT_TRUE(archive.opened) << "the archive was closed";
  EXPECT_TRUE(archive.crcsGood);
}

TEST_F(PackageConversionTest, RemovalAfterSuccessTakesTheWorkTreeAndKeepsThePackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output(), true)) << converter.GetErrorText();
  EXPECT_FALSE(fs::exists(m_base / "ZEL-Temp"));
  // The five are the skin, the wallpaper, a descriptor for each and the theme descriptor.
  EXPECT_EQ(ReadZipFixture(Output()).size(), 5u);
}

TEST_F(PackageConversionTest, ExistingPackageIsReplaced) {
  ASSERT_TRUE(WriteZipFixture(Output(), {{"stale.txt", std::string(10000, 's')}}));
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  // An archive opened for appending would still list the old entry beside the new ones.
  for (const auto& entry : ReadZipFixture(Output())) EXPECT_NE(entry.name, "stale.txt");
}

// On this platform a '\' is part of a file name and "C:" is no drive. A work tree below a
// folder "a\b" is that folder's own, even beside a real "a/b" holding files of the same
// names, and an output name "C:probe.zip" names a file of the current folder.
TEST_F(PackageConversionTest, BackslashesAndColonsArePartOfTheNamesOfThisPlatform) {
  if (HostPath::kNativeStyle != HostPath::PathStyle::Posix) GTEST_SKIP() << "POSIX paths only";
  std::string wall = "\xFF\xD8\xFF\xE0 a wallpaper";
  const std::map<std::string, std::string> contents = {
      {"mybluetheme-skin.bar", kSkinBytes},
      {"mybluetheme-wallpaper.jpg", wall},
      {"mybluetheme-wallpaper.cdf", Cdf(kWallpaperLine)},
      {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)}};
  // The package field is the output's file name without its extension, which also names the theme
  // descriptor: "C:probe.zip" gives "C:probe.cdf". An empty decoy means that no second folder is
  // set up.
  struct Case {
    std::string label;
    std::string tempBelowBase;
    std::string decoyBelowBase;
    std::string output;
    std::string package;
  } cases[] = {
      {"temp folder a\\b", "a\\b", "", Output(), "MyBlue"},
      {"temp folder x\\y beside x/y", "x\\y", "x/y", Output(), "MyBlue"},
      {"output C:probe.zip", "", "", "C:probe.zip", "C:probe"},
  };
  for (const auto& c : cases) {
    std::string temp = m_base / c.tempBelowBase;
    fs::create_directories(temp);
    // The work tree is expected in ZEL-Temp below this folder, as the last check of the loop
    // shows.
    m_environment.Set("TEMP", temp);
    std::map<std::string, std::string> expected = contents;
    expected[c.package + ".cdf"] = Cdf(kUserThemeLine);
    for (const auto& [name, bytes] : expected) {
      if (c.decoyBelowBase.empty()) break;
      // The decoys have the expected names but other bytes. If "x\y" were read as "x/y" at some
      // step, their contents would turn up in the package or the package would lack files.
      m_base.WriteFile(c.decoyBelowBase + "/ZEL-Temp/QTheme/" + name, "another folder's file");
    }
    std::string input =
        MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", wall}});
    CThemeConverter converter;
    ASSERT_TRUE(Convert(converter, input, c.output)) << c.label << ": " << converter.GetErrorText();
    // A relative output name is resolved against the current folder of the conversion, which is
    // the tool folder.
    std::string package = c.output == Output() ? Output() : m_tools / c.output;
    ExpectPackage(package, expected);
    // The package alone does not show where its files came from, so the work tree is also looked
    // for under the literal name with the backslash.
    EXPECT_TRUE(fs::is_regular_file(temp + "/ZEL-Temp/QTheme/" + c.package + ".cdf")) << c.label;
  }
  // Splitting the output name at the colon would have left such a folder next to the tools.
  EXPECT_FALSE(fs::exists(m_tools / "C:")) << "no folder named by the colon";
}
