// Tests of the work tree's layout: the names that other runs, calling applications and the
// compiler find its files by.
#include "theme/WorkTree.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

// The path with the platform's separator in place of each '/'.
std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '/') c = HostPath::kSeparator;
  }
  return path;
}

// The expected names are spelled out instead of taken from the constants of CWorkTree, so changing
// a constant shows up as a failure here.
TEST(WorkTree, EveryFolderAndFileLiesWhereItIsLookedFor) {
  CWorkTree tree(Native("/base"));
  EXPECT_EQ(tree.Root(), Native("/base/ZEL-Temp"));
  EXPECT_EQ(tree.LockFile(), Native("/base/ZEL-Temp.lock"));
  EXPECT_EQ(tree.CompilerLog(), Native("/base/ZEL_log.txt"));
  EXPECT_EQ(tree.NTheme(), Native("/base/ZEL-Temp/NTheme"));
  EXPECT_EQ(tree.QTheme(), Native("/base/ZEL-Temp/QTheme"));
  EXPECT_EQ(tree.StagingFolder(), Native("/base/ZEL-Temp/QTheme/temp"));
  EXPECT_EQ(tree.ResFolder(), Native("/base/ZEL-Temp/QTheme/res"));
  EXPECT_EQ(tree.SkinImageFolder(), Native("/base/ZEL-Temp/QTheme/res/images"));
  EXPECT_EQ(tree.ThemeScript(), Native("/base/ZEL-Temp/QTheme/theme.lua"));
  EXPECT_EQ(tree.CompiledSkin("myblue"), Native("/base/ZEL-Temp/QTheme/myblue-skin.bar"));
  // The compiler has one name in two places: the member looks in the output theme folder, the
  // static function in whichever folder it is given.
  EXPECT_EQ(tree.Compiler(), Native("/base/ZEL-Temp/QTheme/themec.exe"));
  EXPECT_EQ(CWorkTree::CompilerIn(Native("/tools")), Native("/tools/themec.exe"));
  EXPECT_EQ(CWorkTree::CompanionIn(Native("/tools")), Native("/tools/themec.lua"));
  EXPECT_EQ(CWorkTree::TagFileIn(Native("/tools"), "Heron_H350"),
            Native("/tools/convtags/convtag_Heron_H350.zel"));
  EXPECT_EQ(CWorkTree(Native("/")).Root(), Native("/ZEL-Temp"))
      << "a base ending in a separator takes no second";
}

TEST(WorkTree, AbsoluteResolvesARelativeBaseAgainstTheCurrentFolder) {
  CTempFolder folder;
  // Declared after the temporary folder and therefore destroyed before it.
  CScopedCurrentFolder here(folder.Path());
  // Without the change of folder, the relative base below would resolve against some other place,
  // so the test stops here.
  ASSERT_TRUE(here.Entered());
  // Read back from the system instead of using folder.Path(), since the two can spell one folder
  // differently, for example through a symbolic link.
  std::string current = FileSystem::CurrentFolder().value();
  // The ".." cancels "temp", so the base has to come out as the current folder plus "/work".
  std::optional<CWorkTree> tree = CWorkTree(Native("temp/../work")).Absolute();
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->QTheme(), current + Native("/work/ZEL-Temp/QTheme"));
  // The log hangs on the base and not on the root, so this shows that the base was replaced as
  // well.
  EXPECT_EQ(tree->CompilerLog(), current + Native("/work/ZEL_log.txt"));
}

}  // namespace
