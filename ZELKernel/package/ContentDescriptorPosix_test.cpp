// Tests of descriptor files that need symbolic links, which wine does not make.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/ContentDescriptor.h"
#include "package/ContentDescriptor_test.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

TEST(ContentDescriptor, LinkAtThePathIsNotFollowed) {
  CTempFolder folder;
  std::string target = folder.WriteFile("target.txt", "keep me");
  fs::create_symlink(target, folder / "abc.cdf");
  CContentDescriptor document("abc", "");
  AddSmallExample(document);
  EXPECT_FALSE(document.WriteFile(folder.Path()));
  EXPECT_EQ(ReadFileBytes(target), "keep me");
}
