// Tests of the work tree's layout: the names that other runs, calling applications and the
// compiler find its files by.
#include "theme/WorkTree.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

TEST(WorkTree, EveryFolderAndFileLiesWhereItIsLookedFor) {
  CWorkTree tree("/base");
  EXPECT_EQ(tree.Root(), "/base/ZEL-Temp");
  EXPECT_EQ(tree.LockFile(), "/base/ZEL-Temp.lock");
  EXPECT_EQ(tree.CompilerLog(), "/base/ZEL_log.txt");
  EXPECT_EQ(tree.NTheme(), "/base/ZEL-Temp/NTheme");
  EXPECT_EQ(tree.QTheme(), "/base/ZEL-Temp/QTheme");
  EXPECT_EQ(tree.StagingFolder(), "/base/ZEL-Temp/QTheme/temp");
  EXPECT_EQ(tree.ResFolder(), "/base/ZEL-Temp/QTheme/res");
  EXPECT_EQ(tree.SkinImageFolder(), "/base/ZEL-Temp/QTheme/res/images");
  EXPECT_EQ(tree.ThemeScript(), "/base/ZEL-Temp/QTheme/theme.lua");
  EXPECT_EQ(tree.CompiledSkin("myblue"), "/base/ZEL-Temp/QTheme/myblue-skin.bar");
  EXPECT_EQ(tree.Compiler(), "/base/ZEL-Temp/QTheme/themec.exe");
  EXPECT_EQ(CWorkTree::CompilerIn("/tools"), "/tools/themec.exe");
  EXPECT_EQ(CWorkTree::CompanionIn("/tools"), "/tools/themec.lua");
  EXPECT_EQ(CWorkTree::TagFileIn("/tools", "Heron_H350"), "/tools/convtags/convtag_Heron_H350.zel");
  EXPECT_EQ(CWorkTree("/").Root(), "/ZEL-Temp") << "a base ending in a separator takes no second";
}

TEST(WorkTree, AbsoluteResolvesARelativeBaseAgainstTheCurrentFolder) {
  CTempFolder folder;
  CScopedCurrentFolder here(folder.Path());
  ASSERT_TRUE(here.Entered());
  std::string current = FileSystem::CurrentFolder().value();
  std::optional<CWorkTree> tree = CWorkTree("temp/../work").Absolute();
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->QTheme(), current + "/work/ZEL-Temp/QTheme");
  EXPECT_EQ(tree->CompilerLog(), current + "/work/ZEL_log.txt");
}

}  // namespace
