// Tests of opening files that only POSIX systems can make: symbolic links at the path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/File.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Puts a live link, a dangling link and a folder at the path and expects both CreateForWrite and
// WriteWhole to fail there. The unchanged target, and the name that still does not exist behind
// the dangling link, then show that nothing was written through a link.
TEST(File, WritingRefusesLinksAndFolders) {
  CTempFolder temp;
  std::string target = temp.WriteFile("outside/target.txt", "keep me");
  fs::create_symlink(target, temp / "link.txt");
  fs::create_symlink(temp / "outside/not-yet.txt", temp / "dangling.txt");
  fs::create_directory(temp / "folder");
  for (const std::string name : {"link.txt", "dangling.txt", "folder"}) {
    CFile out = CFile::CreateForWrite(temp / name);
    EXPECT_FALSE(out.IsOpen()) << name;
    EXPECT_FALSE(out.Write(std::string("planted"))) << name;
    EXPECT_FALSE(CFile::WriteWhole(temp / name, "planted")) << name;
  }
  EXPECT_EQ(ReadFileBytes(target), "keep me");
  EXPECT_FALSE(fs::exists(temp / "outside/not-yet.txt"));
}

}  // namespace
