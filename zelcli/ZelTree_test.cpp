// Tests of finding the runnable tree from the folder of the zel program.
#include "ZelTree.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Lays out small trees around a bin folder and checks which of them Locate picks, and the paths
// that the found tree gives.
TEST(ZelTree, TheInstalledLayoutComesBeforeTheBuildTree) {
  struct Case {
    std::string name;
    std::vector<std::string> files;
    std::optional<std::string> tree;
  };
  // In "no program" both folders exist but neither holds ZEL. In the last case writing ZEL/x makes
  // ZEL itself a folder, which is no regular file.
  const std::vector<Case> cases = {
      {"installed", {"lib/zel/ZEL"}, "lib/zel"},
      {"build", {"dist/ZEL"}, "dist"},
      {"both", {"lib/zel/ZEL", "dist/ZEL"}, "lib/zel"},
      {"no program", {"lib/zel/convtags/x", "dist/themec.exe"}, std::nullopt},
      {"a folder named ZEL", {"lib/zel/ZEL/x"}, std::nullopt},
  };
  for (const Case& c : cases) {
    CTempFolder temp;
    fs::create_directories(temp / "bin");
    for (const std::string& file : c.files) temp.WriteFile(file, "x");
    std::optional<CZelTree> tree = CZelTree::Locate(temp / "bin");
    ASSERT_EQ(tree.has_value(), c.tree.has_value()) << c.name;
    // The ASSERT has shown that both sides agree, so past this line c.tree has a value to read.
    if (!tree) continue;
    EXPECT_EQ(tree->Folder(), temp / *c.tree) << c.name;
    EXPECT_EQ(tree->Program(), temp / (*c.tree + "/ZEL")) << c.name;
    EXPECT_EQ(tree->ConvTagFolder(), temp / (*c.tree + "/convtags")) << c.name;
  }
}

}  // namespace
