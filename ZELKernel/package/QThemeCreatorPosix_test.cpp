// Tests of the package creator that need what only POSIX systems have: symbolic links (which
// wine does not make), a '\' inside a file name, permission bits that forbid reading, and
// /dev/full.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "package/QThemeCreator_test.h"
#include "testing/ExternalZipCheck.h"

namespace fs = std::filesystem;

TEST_F(QThemeCreatorTest, LinksAreNeverPacked) {
  std::string outside = m_folder.WriteFile("outside/secret.png", "secret");
  fs::create_symlink(outside, m_themeFolder + "/link.png");
  fs::create_directory_symlink(m_folder / "outside", m_themeFolder + "/linked-folder.png");
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(m_folder / "out/MyBlue.zip"), NamesOf(kPackedFiles));
}

TEST_F(QThemeCreatorTest, ABackslashIsPartOfAFileNameAndOfItsEntry) {
  // Here '\\' is an ordinary character of a file name, such as one the package's own name gives.
  m_folder.WriteFile("QTheme/a\\b.png", "backslash");
  std::string package = m_folder / "out/My\\Blue.zip";
  Target(package);
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  EXPECT_EQ(m_theme.GetPackageName(), "My\\Blue");
  std::set<std::string> expected = NamesOf(kPackedFiles);
  expected.insert("a\\b.png");
  EXPECT_EQ(EntryNames(package), expected);
}

TEST_F(QThemeCreatorTest, FileThatCannotBeReadGives19AndTheArchiveIsStillClosed) {
  std::string locked = m_themeFolder + "/locked.png";
  m_folder.WriteFile("QTheme/locked.png", "locked");
  fs::permissions(locked, fs::perms::none);
  if (std::ifstream(locked).good()) {
    fs::permissions(locked, fs::perms::owner_all);
    GTEST_SKIP() << "this user reads files without read permission";
  }
  std::string package = m_folder / "out/MyBlue.zip";
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(m_creator.GetErrorId(), ErrorFileNotAddedToZip);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_File_not_added_to_zip_package");
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_TRUE(archive.opened) << "the archive was closed and is readable";
  for (const auto& entry : archive.entries) {
    auto input = kPackedFiles.find(entry.name);
    ASSERT_NE(input, kPackedFiles.end()) << "unexpected entry " << entry.name;
    EXPECT_TRUE(entry.bytes == input->second) << entry.name;
  }
}

TEST_F(QThemeCreatorTest, ArchiveThatCannotBeCompletedGives21) {
  Target("/dev/full");
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorZipClosingProblem);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Zip_archive_closing_problem");
}
