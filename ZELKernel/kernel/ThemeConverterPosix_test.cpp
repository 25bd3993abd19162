// Tests of the converter's work folders that need what only POSIX systems have: permission bits
// and symbolic links (which wine does not make).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "kernel/ThemeConverter.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

TEST(ThemeConverter, WorkFoldersArePrivateToTheirOwner) {
  CTempFolder base;
  CScopedEnvironment environment;
  environment.Set("TEMP", base.Path());
  CThemeConverter converter;
  ASSERT_EQ(converter.GetErrorId(), ErrorNone);
  for (const auto& folder :
       {converter.GetWorkRoot(), converter.GetQThemeFolder(), converter.GetNThemeFolder()}) {
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0) << folder;
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder << " is private to its owner";
  }
}

TEST(ThemeConverter, WorkRootThatIsALinkIsRefused) {
  CTempFolder base;
  CTempFolder elsewhere;
  fs::create_symlink(elsewhere.Path(), base / "ZEL-Temp");
  CScopedEnvironment environment;
  environment.Set("TEMP", base.Path());
  environment.Unset("TMP");
  environment.Unset("TMPDIR");
  CThemeConverter converter;
  EXPECT_EQ(converter.GetErrorId(), ErrorNTempNotCreated);
  EXPECT_FALSE(fs::exists(elsewhere / "QTheme")) << "nothing is made through the link";
}
