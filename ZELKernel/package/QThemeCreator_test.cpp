// Tests of the package creator: what is packed, and the ids of each failure.
#include "package/QThemeCreator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/FileSystem.h"
#include "script/OutputTheme.h"
#include "testing/ExternalZipCheck.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// The files a finished conversion leaves in the output theme folder that belong in the package.
const std::map<std::string, std::string> kPackedFiles = {
    {"mybluetheme-skin.bar", std::string("BAR\0\x01\x02", 6)},
    {"mybluetheme-wallpaper.jpg", std::string("\xFF\xD8\xFF\xE0 jpeg", 9)},
    {"mybluetheme-wallpaper.cdf", std::string("\xFF\xFE<\0>\0", 6)},
    {"mybluetheme-skin-bar.cdf", std::string("\xFF\xFE", 2)},
    {"MyBlue.cdf", std::string("\xFF\xFE", 2)},
    {"readme.LUA", "upper case is not excluded"},
    {"noextension", "no dot"},
    {"a.lua.bak", "only the last dot counts"},
    {"left-from-an-earlier-run.png", "kept"},
};

// Files of the folder that stay out of the package.
const std::map<std::string, std::string> kLeftOutFiles = {
    {"theme.lua", "script"},     {"themec.lua", "compiler script"},  {"themec.exe", "compiler"},
    {"temp/Wall.JPG", "staged"}, {"res/images/a.png", "skin image"},
};

class QThemeCreatorTest : public ::testing::Test {
 protected:
  QThemeCreatorTest() {
    m_themeFolder = m_folder / "QTheme";
    for (const auto& [name, bytes] : kPackedFiles) m_folder.WriteFile("QTheme/" + name, bytes);
    for (const auto& [name, bytes] : kLeftOutFiles) m_folder.WriteFile("QTheme/" + name, bytes);
    fs::create_directories(m_folder / "out");
    m_compiler = m_folder.WriteFile("current/themec.exe", "#!/bin/sh\n");
    m_creator.SetCompilerPath(m_compiler);
    Target(m_folder / "out/", "MyBlue", ".zip");
  }

  void Target(const std::string& packageFolder, const std::string& name,
              const std::string& extension) {
    m_theme.SetOutputTarget(m_themeFolder, packageFolder, name, extension);
  }

  std::set<std::string> EntryNames(const std::string& package) {
    std::set<std::string> names;
    for (const auto& entry : ReadZipFixture(package)) names.insert(entry.name);
    return names;
  }

  static std::set<std::string> NamesOf(const std::map<std::string, std::string>& files) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    return names;
  }

  CTempFolder m_folder;
  std::string m_themeFolder;
  std::string m_compiler;
  COutputTheme m_theme;
  CQThemeCreator m_creator;
};

}  // namespace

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
    EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
    EXPECT_EQ(entry.method, 8) << entry.name;
    EXPECT_EQ(entry.externalAttributes, 0x20u) << entry.name;
    auto input = kPackedFiles.find(entry.name);
    ASSERT_NE(input, kPackedFiles.end()) << "unexpected entry " << entry.name;
    EXPECT_TRUE(entry.bytes == input->second) << entry.name;
  }
  EXPECT_EQ(names, NamesOf(kPackedFiles));
  EXPECT_EQ(archive.entries.size(), kPackedFiles.size()) << "each file once";
}

TEST_F(QThemeCreatorTest, LinksAndFoldersAreNeverPacked) {
  std::string outside = m_folder.WriteFile("outside/secret.png", "secret");
  fs::create_symlink(outside, m_themeFolder + "/link.png");
  fs::create_directory_symlink(m_folder / "outside", m_themeFolder + "/linked-folder.png");
  fs::create_directory(m_themeFolder + "/folder.cdf");
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(m_folder / "out/MyBlue.zip"), NamesOf(kPackedFiles));
}

TEST_F(QThemeCreatorTest, MissingCompilerGives22AndWritesNothing) {
  fs::remove(m_compiler);
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorCompilerOrPathInvalid);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Compiler_or_path_invalid");
  EXPECT_TRUE(fs::is_empty(m_folder / "out"));
}

TEST_F(QThemeCreatorTest, PackageFolderThatDoesNotExistGives20) {
  Target(m_folder / "missing/", "MyBlue", ".zip");
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorZipProblem);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Zip_problem");
  EXPECT_FALSE(fs::exists(m_folder / "missing"));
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

TEST_F(QThemeCreatorTest, NameThatIsNoPathHereGives19AndTheArchiveIsStillClosed) {
  // Both separators part names: "a\b" would be "b" in a folder "a", which is not there.
  m_folder.WriteFile("QTheme/a\\b.png", "backslash");
  std::string package = m_folder / "out/MyBlue.zip";
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorFileNotAddedToZip);
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_TRUE(archive.opened) << "the archive was closed and is readable";
  EXPECT_TRUE(archive.crcsGood);
  EXPECT_LT(archive.entries.size(), kPackedFiles.size());
  for (const auto& entry : archive.entries) {
    auto input = kPackedFiles.find(entry.name);
    ASSERT_NE(input, kPackedFiles.end()) << "unexpected entry " << entry.name;
    EXPECT_TRUE(entry.bytes == input->second) << entry.name;
  }
  if (!archive.entries.empty()) {
    EXPECT_EQ(ExternalZipCheck::TestStatus(package), 0);
  }
}

TEST_F(QThemeCreatorTest, FolderThatCannotBeListedGives19) {
  m_theme.SetOutputTarget(m_folder / "no-such-folder", m_folder / "out/", "MyBlue", ".zip");
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorFileNotAddedToZip);
  EXPECT_FALSE(fs::exists(m_folder / "out/MyBlue.zip")) << "no empty package that looks complete";
}

TEST_F(QThemeCreatorTest, ArchiveThatCannotBeCompletedGives21) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Target("/dev/", "full", "");
  EXPECT_FALSE(m_creator.MakePackage(m_theme));
  EXPECT_EQ(m_creator.GetErrorId(), ErrorZipClosingProblem);
  EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Zip_archive_closing_problem");
}

TEST_F(QThemeCreatorTest, PackageLookedForWhereItWasNotWrittenGives23) {
  struct Case {
    std::string folder;
    std::string name;
    std::string extension;
    std::string written;
  } cases[] = {
      {m_folder / "out", "MyBlue", ".zip", m_folder / "out/MyBlue.zip"},
      {m_folder / "out/", "MyBlue", "zip", m_folder / "out/MyBlue.zip"},
  };
  for (const auto& c : cases) {
    fs::remove(c.written);
    Target(c.folder, c.name, c.extension);
    EXPECT_FALSE(m_creator.MakePackage(m_theme)) << c.folder << " " << c.extension;
    EXPECT_EQ(m_creator.GetErrorId(), ErrorPackageNotCreated) << c.folder << " " << c.extension;
    EXPECT_EQ(m_creator.GetErrorText(), "ZEL_MSG_Package_not_created");
    EXPECT_EQ(EntryNames(c.written), NamesOf(kPackedFiles)) << "zipped where the path composes";
  }
}

TEST_F(QThemeCreatorTest, ExistingPackageIsReplacedNotExtended) {
  std::string package = m_folder / "out/MyBlue.zip";
  ASSERT_TRUE(WriteZipFixture(package, {{"stale.txt", "stale"}}));
  ASSERT_TRUE(m_creator.MakePackage(m_theme)) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(package), NamesOf(kPackedFiles));
}

TEST_F(QThemeCreatorTest, FolderWithOnlySubFoldersGivesAValidEmptyArchive) {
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
  Target("", "MyBlue", ".zip");
  bool made = m_creator.MakePackage(m_theme);
  FileSystem::SetCurrentFolder(*previous);
  EXPECT_TRUE(made) << m_creator.GetErrorText();
  EXPECT_EQ(EntryNames(m_folder / "out/MyBlue.zip"), NamesOf(kPackedFiles));
}

TEST_F(QThemeCreatorTest, ZippingBeforeATargetIsKnownFails) {
  CQThemeCreator creator;
  EXPECT_FALSE(creator.ZipThemeFolder());
  EXPECT_EQ(creator.GetErrorId(), ErrorZipProblem);
}
