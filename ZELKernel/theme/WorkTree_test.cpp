// Tests of the work tree's layout: the names that other runs, calling applications and the
// compiler find its files by.
#include "theme/WorkTree.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

// The path with the platform's separator in place of each '/'.
std::string Native(std::string path) {
  // The path is taken by value, so the changes stay in this copy.
  for (char& c : path) {
    if (c == '/') c = HostPath::kSeparator;
  }
  return path;
}

// The expected paths are spelled out instead of being built from the class's constants, so a
// changed name fails here.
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
  EXPECT_EQ(tree.Compiler(), Native("/base/ZEL-Temp/QTheme/themec.exe"));
  // The static functions are given a folder unrelated to the tree, which shows that they depend on
  // their argument alone.
  EXPECT_EQ(CWorkTree::CompilerIn(Native("/tools")), Native("/tools/themec.exe"));
  EXPECT_EQ(CWorkTree::CompanionIn(Native("/tools")), Native("/tools/themec.lua"));
  EXPECT_EQ(CWorkTree::ConvTagFolderIn(Native("/tools")), Native("/tools/convtags"));
  EXPECT_EQ(CWorkTree::TagFileIn(Native("/tools"), "Heron_H350").value_or("none"),
            Native("/tools/convtags/convtag_Heron_H350.zel"));
  EXPECT_EQ(CWorkTree::TagFileIn(Native("/tools"), "a/b"), std::nullopt)
      << "a model that names no tag file has none in any folder";
  EXPECT_EQ(CWorkTree(Native("/")).Root(), Native("/ZEL-Temp"))
      << "a base ending in a separator takes no second";
}

// Each model is turned into its name, and where there is one, the name is turned back into the
// model.
TEST(WorkTree, AModelAndTheNameOfItsTagFileGiveEachOtherBack) {
  // The length is given because a string made from the bare literal would end at the NUL and leave
  // "a", a valid model.
  const std::string nul("a\0b", 3);
  struct Case {
    std::string model;
    std::optional<std::string> name;  // none: the model names no tag file
  } cases[] = {
      {"Heron_H350", "convtag_Heron_H350.zel"},
      {"heron_h350", "convtag_heron_h350.zel"},
      {"", "convtag_.zel"},
      {"..", "convtag_...zel"},
      {"a.zel", "convtag_a.zel.zel"},
      {"Kestrel K200", "convtag_Kestrel K200.zel"},
      {"a/b", std::nullopt},
      {"/", std::nullopt},
      {"a\\b", std::nullopt},
      {"C:x", std::nullopt},
      {":", std::nullopt},
      {nul, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CWorkTree::TagFileNameOf(c.model), c.name) << "model '" << c.model << "'";
    if (c.name) {
      // Only the outer parts may be cut: "convtag_a.zel.zel" gives back "a.zel", and the 14
      // characters of "convtag_...zel" less 8 and 4 leave "..".
      EXPECT_EQ(CWorkTree::ModelOfTagFileName(*c.name), c.model) << "name '" << *c.name << "'";
    }
  }
}

TEST(WorkTree, OnlyTheExactSpellingOfATagFileNameNamesAModel) {
  // The 15 characters are 8 of prefix, 3 of model with the NUL in the middle, and 4 of suffix.
  const std::string nul("convtag_a\0b.zel", 15);
  // The last three have the right prefix and suffix and fail only through the model between them;
  // the others differ in case, lack a part or carry extra characters.
  const char* noModel[] = {"Convtag_A.zel",   "CONVTAG_A.ZEL",    "convtag_A.ZEL",
                           "convtag_A.Zel",   "convtagA.zel",     "convtag_A.zel.bak",
                           "xconvtag_A.zel",  "convtag_A",        "A.zel",
                           "convtag_.ze",     "convtag.zel",      "",
                           "convtag_a/b.zel", "convtag_a\\b.zel", "convtag_C:x.zel"};
  for (const char* name : noModel)
    EXPECT_EQ(CWorkTree::ModelOfTagFileName(name), std::nullopt) << "name '" << name << "'";
  // Checked apart from the list, whose plain character pointers would end the name at the NUL.
  EXPECT_EQ(CWorkTree::ModelOfTagFileName(nul), std::nullopt) << "a NUL in the model";
  // One accepted name shows that the refusals above do not come from a function that refuses
  // everything.
  EXPECT_EQ(CWorkTree::ModelOfTagFileName("convtag_A.zel"), "A");
}

TEST(WorkTree, AbsoluteResolvesARelativeBaseAgainstTheCurrentFolder) {
  CTempFolder folder;
  // Declared after the folder, so it is destroyed before the folder is removed.
  CScopedCurrentFolder here(folder.Path());
  // Without the change of folder the relative base would be resolved against some other place, so
  // the test stops here.
  ASSERT_TRUE(here.Entered());
  // Asked of the system instead of taken from folder.Path(), because the two may spell one folder
  // differently, for instance when the temporary path goes through a symbolic link.
  std::string current = FileSystem::CurrentFolder().value();
  // The test creates neither "temp" nor "work", so "temp/.." has to cancel out without either
  // folder being there.
  std::optional<CWorkTree> tree = CWorkTree(Native("temp/../work")).Absolute();
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->QTheme(), current + Native("/work/ZEL-Temp/QTheme"));
  // The log is derived from the base and QTheme from the root, so the two checks together show
  // that both were made absolute.
  EXPECT_EQ(tree->CompilerLog(), current + Native("/work/ZEL_log.txt"));
}

}  // namespace
