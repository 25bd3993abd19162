// Tests of the converter's input step: unpacking into the work tree and reading the input theme.
#include <gtest/gtest.h>

#include <filesystem>

#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"
#include "platform/HostPath.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// The scheme is resource 0 and the wallpaper resource 1, which the tests index by. The wallpaper
// path has a backslash while the package entry has a forward slash, so loading it also covers the
// conversion.
const char* const kSpc =
    "<theme><txt a=\"Title:\" b=\"Sunset\"/><model m=\"M1\"/>"
    "<res k=\"text_colors\" f=\"skin.col\"/><res k=\"Idle_Wallpaper\" f=\"pics\\wall.jpg\"/>"
    "<set n=\"theme_type\" v=\"normal\"/></theme>";
// The seventh line, "1 2 3 1", is the one that ColorText(7) is expected to return as "1,2,3".
const char* const kScheme = "Sunset\n2\n3\n4\n5\n6\n1 2 3 1\n";

class InputStepTest : public ::testing::Test {
 protected:
  InputStepTest() {
    // Points the converter's work tree into a folder of this test. The other two variables are
    // removed so that neither can lead it elsewhere.
    m_environment.Set("TEMP", m_base.Path());
    m_environment.Unset("TMP");
    m_environment.Unset("TMPDIR");
  }
  std::string Package(const std::vector<ZipFixtureEntry>& entries) {
    std::string name = "p";
    name += std::to_string(m_count++);
    std::string path = m_packages / (name + ".zip");
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(WriteZipFixture(path, entries));
    return path;
  }
  CTempFolder m_base;
  CTempFolder m_packages;
  // Declared after the folders and so destroyed before them: the environment is restored while the
  // folder TEMP points to still exists.
  CScopedEnvironment m_environment;
  int m_count = 0;
};

}  // namespace

TEST_F(InputStepTest, LoadsThePackageIntoTheInputTheme) {
  CThemeConverter converter;
  std::string package =
      Package({{"config.spc", kSpc}, {"skin.col", kScheme}, {"pics/wall.jpg", "JPEG"}});
  ASSERT_EQ(converter.SetInputPackage(package), 1) << converter.GetErrorText();
  const CInputTheme* theme = converter.GetInputTheme();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->GetTitle(), "Sunset");
  EXPECT_EQ(theme->GetModel(), "M1");
  EXPECT_EQ(theme->GetSetting("theme_type"), "normal");
  EXPECT_EQ(theme->ColorText(7), "1,2,3");
  ASSERT_EQ(theme->m_resourceCount, 2);
  EXPECT_EQ(theme->GetResource(1)->GetPath(), HostPath::Join(converter.GetNThemeFolder(), "pics/wall.jpg"));
  EXPECT_EQ(theme->GetResource(1)->GetKey(), "Idle_Wallpaper");
  EXPECT_EQ(ReadFileBytes(theme->GetResource(1)->GetPath()), "JPEG");
}

TEST_F(InputStepTest, BadPackagesEndWithTheirIdAndNoInputTheme) {
  struct Case {
    std::string name;
    std::vector<ZipFixtureEntry> entries;  // empty: the package is written as raw bytes
    std::string raw;
    ErrorTypeEnum id;
    std::string key;
  } cases[] = {
      {"not a zip", {}, "plain text", ErrorNdtNotUnzipped, "ZEL_MSG_NDT_not_unziped"},
      {"empty zip",
       {},
       std::string("PK\x05\x06", 4) + std::string(18, '\0'),
       ErrorNdtNotUnzipped,
       "ZEL_MSG_NDT_not_unziped"},
      {"zip slip", {{"../evil.txt", "x"}}, "", ErrorNdtNotUnzipped, "ZEL_MSG_NDT_not_unziped"},
      {"no description",
       {{"skin.col", kScheme}},
       "",
       ErrorInputTheme,
       "ZEL_MSG_Spc_file_not_found"},
      {"description only in a sub-folder",
       {{"sub/config.spc", kSpc}},
       "",
       ErrorInputTheme,
       "ZEL_MSG_Spc_file_not_found"},
      {"malformed description",
       {{"config.spc", "<theme><txt"}},
       "",
       ErrorInputTheme,
       "ZEL_MSG_Spc_file_reading_problem"},
      {"no skin scheme declared",
       {{"config.spc", "<theme/>"}},
       "",
       ErrorInputTheme,
       "ZEL_MSG_SkinScheme_file_not_found"},
      {"declared skin scheme missing",
       {{"config.spc", kSpc}},
       "",
       ErrorInputTheme,
       "ZEL_MSG_SkinScheme_file_reading_problem"},
  };
  for (const auto& c : cases) {
    CThemeConverter converter;
    // Rows without entries are written as raw bytes. The empty zip is one of them: a signature of
    // 4 bytes and 18 zeros make up the 22-byte end record that is all an empty archive contains.
    std::string package =
        c.entries.empty() ? m_packages.WriteFile(c.name + ".zip", c.raw) : Package(c.entries);
    EXPECT_EQ(converter.SetInputPackage(package), 0) << c.name;
    EXPECT_EQ(converter.GetErrorId(), c.id) << c.name;
    EXPECT_EQ(converter.GetErrorText(), c.key) << c.name;
    // No theme may be left on either path: a failed unpacking returns before one is created, and a
    // failed read drops the one it had begun to fill.
    EXPECT_EQ(converter.GetInputTheme(), nullptr) << c.name;
    EXPECT_FALSE(fs::exists(m_base / "ZEL-Temp/evil.txt")) << c.name;
  }
}

TEST_F(InputStepTest, FilesOfAnEarlierUnpackingAreNotReadAgain) {
  {
    // The inner scope destroys the first converter before the second starts. The folder is emptied
    // just by a converter that holds the work-tree lock, so the two must not overlap.
    CThemeConverter converter;
    ASSERT_EQ(converter.SetInputPackage(Package({{"config.spc", kSpc}, {"skin.col", kScheme}})), 1);
  }
  CThemeConverter converter;
  // The second package unpacks without error but has no description, so success here would mean
  // that the first package's file was read.
  EXPECT_EQ(converter.SetInputPackage(Package({{"skin.col", kScheme}})), 0);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Spc_file_not_found")
      << "the earlier package's config.spc must not stand in for the missing one";
}
