// Tests of the converter's work folders and the location of tag files.
#include "kernel/ThemeConverter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Points every temporary-folder variable at nothing but the given folder.
void UseTempBase(CScopedEnvironment& environment, const std::string& base) {
  // The other two variables are cleared so that a TMP or TMPDIR of the machine running the tests
  // can't take part. Call this before constructing a CThemeConverter, because the constructor
  // already makes the work folders.
  environment.Set("TEMP", base);
  environment.Unset("TMP");
  environment.Unset("TMPDIR");
}

}  // namespace

TEST(ThemeConverter, WorkTreeLiesBelowTheFirstTemporaryFolderVariable) {
  std::vector<std::string> variables = {"TEMP", "TMP"};
  // Windows reads no TMPDIR.
  if (HostPath::kNativeStyle == HostPath::PathStyle::Posix) variables.push_back("TMPDIR");
  for (const std::string& variable : variables) {
    CTempFolder base;
    CScopedEnvironment environment;
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) environment.Unset(name);
    environment.Set(variable, base.Path());
    CThemeConverter converter;
    EXPECT_EQ(converter.GetErrorId(), ErrorNone) << variable;
    EXPECT_EQ(converter.GetWorkRoot(), base / "ZEL-Temp") << variable;
    EXPECT_EQ(converter.GetQThemeFolder(), base / "ZEL-Temp/QTheme") << variable;
    EXPECT_EQ(converter.GetNThemeFolder(), base / "ZEL-Temp/NTheme") << variable;
    EXPECT_EQ(converter.GetCompilerLogPath(), base / "ZEL_log.txt") << variable;
    for (const auto& folder :
         {converter.GetWorkRoot(), converter.GetQThemeFolder(), converter.GetNThemeFolder()}) {
      EXPECT_TRUE(FileSystem::IsFolder(folder)) << folder;
    }
  }
}

// The constructor reports nothing by itself: the failure is kept as an id and a text, which the
// caller has to ask for.
TEST(ThemeConverter, MissingTemporaryFolderLeavesId3AndConstructionCompletes) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base / "does-not-exist");
  CThemeConverter converter;
  EXPECT_EQ(converter.GetErrorId(), ErrorNTempNotCreated);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_NTemp_not_created");
}

TEST(ThemeConverter, LongTemporaryFolderWorks) {
  CTempFolder base;
  // Each round adds 61 characters, so the path ends between 400 and 460 characters long, beyond
  // the 260 of the classic Windows MAX_PATH. No single component is longer than 60, which keeps
  // each name within the usual limit of 255.
  std::string deep = base.Path();
  while (deep.size() < 400) deep += "/" + std::string(60, 'd');
  fs::create_directories(deep);
  CScopedEnvironment environment;
  UseTempBase(environment, deep);
  CThemeConverter converter;
  EXPECT_EQ(converter.GetErrorId(), ErrorNone);
  EXPECT_TRUE(fs::is_directory(deep + "/ZEL-Temp/QTheme"));
}

TEST(ThemeConverter, ExistingWorkFoldersAreUsedAsTheyAre) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base.Path());
  std::string leftOver = base.WriteFile("ZEL-Temp/QTheme/left.txt", "earlier run");
  // Both folders get owner-only permissions here, so what the converter meets does not depend on
  // the umask of the test run.
  fs::permissions(base / "ZEL-Temp", fs::perms::owner_all);
  fs::permissions(base / "ZEL-Temp/QTheme", fs::perms::owner_all);
  CThemeConverter converter;
  EXPECT_EQ(converter.GetErrorId(), ErrorNone);
  // The unchanged bytes show that construction does not empty a work tree it finds.
  EXPECT_EQ(ReadFileBytes(leftOver), "earlier run");
}

TEST(ThemeConverter, RemoveWorkFoldersOnlyWhenAsked) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base.Path());
  CThemeConverter converter;
  // The result tells that nothing failed, not that something was removed: false as argument leaves
  // the tree alone and still returns true.
  EXPECT_TRUE(converter.RemoveWorkFolders(false));
  EXPECT_TRUE(fs::is_directory(converter.GetQThemeFolder()));
  EXPECT_TRUE(converter.RemoveWorkFolders(true));
  EXPECT_FALSE(fs::exists(converter.GetWorkRoot()));
}

TEST(ThemeConverter, OutputFoldersAreMadeOnceAndAnExistingResIsTrusted) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base.Path());
  {
    CThemeConverter converter;
    ASSERT_TRUE(converter.CreateOutputFolders());
    EXPECT_TRUE(fs::is_directory(converter.GetQThemeFolder() + "/temp"));
    EXPECT_TRUE(fs::is_directory(converter.GetQThemeFolder() + "/res/images"));
    // Removing the tree lets the second converter start without the res folder made above.
    converter.RemoveWorkFolders(true);
  }
  CThemeConverter converter;
  // Only res is made, without images. CreateOutputFolders then succeeds and leaves images missing,
  // so an existing res is not filled up.
  fs::create_directory(converter.GetQThemeFolder() + "/res");
  EXPECT_TRUE(converter.CreateOutputFolders());
  EXPECT_FALSE(fs::exists(converter.GetQThemeFolder() + "/res/images"));
}

TEST(ThemeConverter, OutputFoldersThatCannotBeMadeGiveId8) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base.Path());
  CThemeConverter converter;
  // The file is written after construction, when QTheme exists and no error is set yet. It
  // occupies the name of the temp folder, so the id checked below comes from CreateOutputFolders.
  base.WriteFile("ZEL-Temp/QTheme/temp", "a file where a folder belongs");
  EXPECT_FALSE(converter.CreateOutputFolders());
  EXPECT_EQ(converter.GetErrorId(), ErrorQTempNotCreated);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_QTemp_not_created");
}

TEST(ThemeConverter, TagFileIsLookedForOnlyDirectlyInTheTagFolder) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base.Path());
  CThemeConverter converter;
  std::string current = fs::current_path().string();
  struct Case {
    std::string model;
    bool pathStored;
  } cases[] = {{"M1", true},    {"", true},     {"a/b", false},
               {"a\\b", false}, {"C:x", false}, {std::string("a\0b", 3), false},
               {"..", true}};
  for (const auto& c : cases) {
    EXPECT_FALSE(converter.LocateConvTag(c.model)) << "no tag files exist here: " << c.model;
    if (c.pathStored) {
      EXPECT_EQ(converter.GetConvTagFile(),
                HostPath::Join(HostPath::Join(current, "convtags"), "convtag_" + c.model + ".zel"));
    } else {
      EXPECT_EQ(converter.GetConvTagFile(), "") << c.model;
    }
  }
}

TEST(ThemeConverter, ConvertWithoutInputFailsWithAnId) {
  CTempFolder base;
  CScopedEnvironment environment;
  UseTempBase(environment, base.Path());
  CThemeConverter converter;
  // No package was set, so the pipeline has to notice the missing input itself; CZELKernel's own
  // check is not involved here.
  EXPECT_FALSE(converter.ConvertTheme(false));
  EXPECT_EQ(converter.GetErrorId(), ErrorNdtFileNotExist);
}
