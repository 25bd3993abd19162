// Tests of writing skins that need symbolic links, which wine does not make.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkinWriter_test.h"

namespace fs = std::filesystem;

// Puts a symbolic link in place of one image, then of the whole image folder, and has
// ExpectFailuresLeaveNothing check that Write fails.
TEST(SkinWriter, ALinkAmongTheImagesFailsAndLeavesNothingBehind) {
  ExpectFailuresLeaveNothing({
      {"image replaced by a link",
       [](const std::string& at) {
         fs::remove(at + "/res/images/a.png");
         fs::create_symlink("/etc/hostname", at + "/res/images/a.png");
       },
       "symbolic link"},
      {"image folder replaced by a link",
       [](const std::string& at) {
         // The folder is moved, not deleted, so both images can still be reached and only the link
         // can cause the failure.
         fs::rename(at + "/res/images", at + "/elsewhere");
         fs::create_directory_symlink(at + "/elsewhere", at + "/res/images");
       },
       "passes through a symbolic link"},
  });
}
