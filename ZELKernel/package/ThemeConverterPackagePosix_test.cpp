// Tests of the converter's package step that need what only POSIX systems have: a file name
// or a folder name that holds a '\' or a ':', which on Windows separate folders and drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "kernel/ThemeConverter.h"
#include "testing/ExternalZipCheck.h"
#include "testing/PackageConversionTest.h"

namespace fs = std::filesystem;
using namespace PackageConversion;

TEST_F(PackageConversionTest, FileThatCannotBeAddedGives19AndTheArchiveIsStillReadable) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  // The compiler leaves a file whose name, read as an entry name, climbs out of the folder it
  // is unpacked into: readers that take '\\' for a separator would write it outside.
  WriteProgram(m_tools, "themec.exe", Compiler({"write", QTheme() + "/..\\b.png", "x"}));
  CThemeConverter converter;
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorFileNotAddedToZip);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_File_not_added_to_zip_package");
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(Output());
  EXPECT_TRUE(archive.opened) << "the archive was closed";
  EXPECT_TRUE(archive.crcsGood);
}


// On this platform a '\' is part of a file name and "C:" is no drive. A work tree below a
// folder "a\b" is that folder's own, even beside a real "a/b" holding files of the same
// names, and an output name "C:probe.zip" names a file of the current folder.
TEST_F(PackageConversionTest, BackslashesAndColonsArePartOfTheNamesOfThisPlatform) {
  std::string wall = "\xFF\xD8\xFF\xE0 a wallpaper";
  const std::map<std::string, std::string> contents = {
      {"mybluetheme-skin.bar", kSkinBytes},
      {"mybluetheme-wallpaper.jpg", wall},
      {"mybluetheme-wallpaper.cdf", Cdf(kWallpaperLine)},
      {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)}};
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
    m_environment.Set("TEMP", temp);
    std::map<std::string, std::string> expected = contents;
    expected[c.package + ".cdf"] = Cdf(kUserThemeLine);
    for (const auto& [name, bytes] : expected) {
      if (c.decoyBelowBase.empty()) break;
      m_base.WriteFile(c.decoyBelowBase + "/ZEL-Temp/QTheme/" + name, "another folder's file");
    }
    std::string input =
        MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", wall}});
    CThemeConverter converter;
    ASSERT_TRUE(Convert(converter, input, c.output)) << c.label << ": " << converter.GetErrorText();
    std::string package = c.output == Output() ? Output() : m_tools / c.output;
    ExpectPackage(package, expected);
    EXPECT_TRUE(fs::is_regular_file(temp + "/ZEL-Temp/QTheme/" + c.package + ".cdf")) << c.label;
  }
  EXPECT_FALSE(fs::exists(m_tools / "C:")) << "no folder named by the colon";
}
