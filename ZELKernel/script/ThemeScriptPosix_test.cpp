// Tests of writing "theme.lua" that need what only POSIX systems have: the shown error on
// standard error with the system's reason, symbolic links (which wine does not make) and
// /dev/full.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "script/ThemeScript.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

TEST(ThemeScript, FileThatCannotBeCreatedIsShownOnStandardErrorWithTheReason) {
  CTempFolder folder;
  CThemeScript script;
  std::string path = folder / "missing/theme.lua";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(script.WriteFile(path));
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shown.rfind("Error: ", 0), 0u) << shown;
  EXPECT_NE(shown.find(path), std::string::npos) << shown;
  EXPECT_NE(shown.find("No such file or directory"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(path));
}

TEST(ThemeScript, LinkAtThePathIsNotFollowed) {
  CTempFolder folder;
  std::string target = folder.WriteFile("elsewhere.txt", "keep me");
  fs::create_symlink(target, folder / "theme.lua");
  CThemeScript script;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(script.WriteFile(folder / "theme.lua"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(folder / "theme.lua"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(target), "keep me");
}

TEST(ThemeScript, FailedWriteIsReportedAsAFailure) {
  CThemeScript script;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(script.WriteFile("/dev/full"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("/dev/full"), std::string::npos);
}
