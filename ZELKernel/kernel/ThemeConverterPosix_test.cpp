// Tests of the converter's work folders that only POSIX systems can make: their permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kernel/ThemeConverter.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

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
