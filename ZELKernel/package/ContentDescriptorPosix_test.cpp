// Tests of descriptor files that need symbolic links, which wine does not make.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/ContentDescriptor.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

void AddSmallExample(CContentDescriptor& document) {
  CDescriptorElement* top = document.AddChild("content-descriptor", "");
  CDescriptorElement* data = top->AddChild("content-data", "");
  data->AddChild("content-uri", "abc");
  data->AddChild("content-name", "My Theme Wallpaper");
  top->AddChild("content-attributes", "")->AddChild("content-browsable", "false");
}

}  // namespace

TEST(ContentDescriptor, LinkAtThePathIsNotFollowed) {
  CTempFolder folder;
  std::string target = folder.WriteFile("target.txt", "keep me");
  fs::create_symlink(target, folder / "abc.cdf");
  CContentDescriptor document("abc", "");
  AddSmallExample(document);
  EXPECT_FALSE(document.WriteFile(folder.Path()));
  EXPECT_EQ(ReadFileBytes(target), "keep me");
}
