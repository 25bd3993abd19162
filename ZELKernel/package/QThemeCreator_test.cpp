// Tests of the package creator: what is packed, and the ids of each failure.
#include "package/QThemeCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "package/QThemeCreator_test.h"
#include "platform/FileSystem.h"
#include "script/OutputTheme.h"
#include "testing/EntryMethod.h"
#include "testing/ExternalZipCheck.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

// The package is read back by tools other than the writer under test, so a mistake shared by
// writing and reading cannot hide.
TEST_F(QThemeCreatorTest, PackageHoldsTheFilesDirectlyInTheFolderExceptScriptAndTools) {
  std::string package = m_folder / "out/MyBlue.zip";
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();

  EXPECT_EQ(ExternalZipCheck::TestStatus(package), 0) << "unzip -t " << package;
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_TRUE(archive.opened) << "python zipfile " << package;
  EXPECT_TRUE(archive.crcsGood);
  std::set<std::string> names;
  for (const auto& entry : archive.entries) {
    names.insert(entry.name);
    // PackedFiles returns bare names, so a separator here would mean that a folder path had leaked
    // into the entry.
    EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
    EXPECT_EQ(entry.externalAttributes, 0x20u) << entry.name;
    auto input = kPackedFiles.find(entry.name);
    // Must stop the test here: the lines below dereference the iterator, which is not valid for a
    // name that was not found.
    ASSERT_NE(input, kPackedFiles.end()) << "unexpected entry " << entry.name;
    EXPECT_EQ(entry.method, ExpectedEntryMethod(input->second)) << entry.name;
    EXPECT_TRUE(entry.bytes == input->second) << entry.name;
  }
  EXPECT_EQ(names, NamesOf(kPackedFiles));
  // The set above merges equal names, so only the entry count shows a file that was packed twice.
  EXPECT_EQ(archive.entries.size(), kPackedFiles.size()) << "each file once";
}

TEST_F(QThemeCreatorTest, FoldersAreNeverPacked) {
  // The extension is not an excluded one, so PacksName accepts the name and only the entry type
  // keeps the folder out.
  fs::create_directory(m_themeFolder + "/folder.cdf");
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(m_folder / "out/MyBlue.zip"), NamesOf(kPackedFiles));
}

// MakePackage checks the compiler before it zips, so the output folder must still be empty after
// the failure.
TEST_F(QThemeCreatorTest, MissingCompilerGives22AndWritesNothing) {
  fs::remove(m_compiler);
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorCompilerOrPathInvalid);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Compiler_or_path_invalid");
  EXPECT_TRUE(fs::is_empty(m_folder / "out"));
}

TEST_F(QThemeCreatorTest, PackageFolderThatDoesNotExistGives20) {
  Target(m_folder / "missing/MyBlue.zip");
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  // Close runs even after a failed Open, and a failing Close would replace this id with the
  // closing problem; the test therefore also needs Close to succeed on a writer that never opened.
  EXPECT_EQ(m_creator.GetErrorId(), ErrorZipProblem);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Zip_problem");
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
}

// The folder is listed before the writer opens the package, so a failed listing leaves no file
// behind. It shares its id with a file that cannot be added.
TEST_F(QThemeCreatorTest, FolderThatCannotBeListedGives19) {
  m_theme.SetOutputTarget(m_folder / "no-such-folder", m_folder / "out/MyBlue.zip");
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorFileNotAddedToZip);
  EXPECT_FALSE(fs::exists(m_folder / "out/MyBlue.zip")) << "no empty package that looks complete";
}

TEST_F(QThemeCreatorTest, ThePackageIsWrittenAndFoundAtItsPathAsGiven) {
  struct Case {
    std::string file;
    std::string packageName;
  } cases[] = {
      {"MyBlue.zip", "MyBlue"}, {"MyBlue", "MyBlue"},        {"My.Blue.zip", "My.Blue"},
      {".zip", ""},             {"MyBlue.ZIP", "MyBlue"},
  };
  for (const auto& c : cases) {
    std::string path = m_folder / ("out/" + c.file);
    Target(path);
    EXPECT_EQ(m_theme.GetPackageName(), c.packageName) << c.file;
    EXPECT_TRUE(m_creator.MakePackage(m_theme)) << c.file << ": " << m_creator.GetErrorText();
    EXPECT_EQ(EntryNames(path), NamesOf(kPackedFiles)) << c.file;
    // Removing the package first makes anything left in the folder a stray file, and lets the next
    // case start from an empty folder.
    fs::remove(path);
    EXPECT_TRUE(fs::is_empty(m_folder / "out")) << c.file << ": nothing written elsewhere";
  }
}

TEST_F(QThemeCreatorTest, ExistingPackageIsReplacedNotExtended) {
  std::string package = m_folder / "out/MyBlue.zip";
  ASSERT_TRUE(WriteZipFixture(package, {{"stale.txt", "stale"}}));
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(package), NamesOf(kPackedFiles));
}

TEST_F(QThemeCreatorTest, FolderWithOnlySubFoldersGivesAValidEmptyArchive) {
  // PackedFiles now returns an empty list rather than none, so MakePackage must succeed with an
  // archive that has no entries.
  for (const auto& [name, bytes] : kPackedFiles) fs::remove(m_themeFolder + "/" + name);
  std::string package = m_folder / "out/MyBlue.zip";
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  EXPECT_TRUE(archive.opened);
  EXPECT_TRUE(archive.entries.empty());
}

TEST_F(QThemeCreatorTest, PackageWithoutFolderIsMadeInTheCurrentFolder) {
  auto previous = FileSystem::CurrentFolder();
  ASSERT_TRUE(previous);
  ASSERT_TRUE(FileSystem::SetCurrentFolder(m_folder / "out"));
  Target("MyBlue.zip");
  // The result is kept and checked only after the current folder is restored, because that folder
  // belongs to the whole process and later tests would inherit it.
  bool made = m_creator.MakePackage(m_theme);
  FileSystem::SetCurrentFolder(*previous);
  EXPECT_TRUE(made) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(m_folder / "out/MyBlue.zip"), NamesOf(kPackedFiles));
}

TEST_F(QThemeCreatorTest, ZippingBeforeATargetIsKnownFails) {
  // Only MakePackage sets the theme, so a fresh creator fails at the null check before any folder
  // is listed.
  CQThemeCreator creator;
  EXPECT_FALSE(creator.ZipThemeFolder());
  EXPECT_EQ(creator.GetErrorId(), ErrorZipProblem);
}
