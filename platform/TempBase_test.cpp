// Tests of the choice of the temporary base: the variables in order, then the fallback folder.
#include "platform/TempBase.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

const std::vector<std::string> kVariables = {"ZEL_TEST_TEMP_FIRST", "ZEL_TEST_TEMP_SECOND"};

// What lies at the fallback's path before the choice.
enum class AtFallback { Nothing, NothingNorItsParent, PrivateFolder, File };

// Each case builds a fresh folder tree and environment, asks Find once, and then checks the choice
// and its side effects: nothing made for a missing folder, no unused fallback made, and earlier
// content kept.
TEST(TempBase, TheFirstVariableSetIsTakenAsItIsElseTheFallbackWhilePrivate) {
  struct Case {
    std::string label;
    // The variables' values as paths below the test's folder; "" sets a variable empty.
    std::optional<std::string> first;
    std::optional<std::string> second;
    AtFallback atFallback;
    std::string chosen;  // below the test's folder
    bool usable;
  };
  const std::vector<Case> cases = {
      {"the first variable set", "one", "two", AtFallback::Nothing, "one", true},
      {"the first variable unset", std::nullopt, "two", AtFallback::Nothing, "two", true},
      {"the first variable empty", "", "two", AtFallback::Nothing, "two", true},
      {"a variable naming no folder is taken as it is", "missing", "two", AtFallback::Nothing,
       "missing", true},
      {"a variable before a private fallback", "one", std::nullopt, AtFallback::PrivateFolder,
       "one", true},
      {"no variable and no fallback yet", std::nullopt, "", AtFallback::Nothing, "shared/ZelTmp-me",
       true},
      {"no variable and neither the fallback nor its parent yet", std::nullopt, std::nullopt,
       AtFallback::NothingNorItsParent, "shared/ZelTmp-me", true},
      {"no variable and a private fallback", std::nullopt, std::nullopt, AtFallback::PrivateFolder,
       "shared/ZelTmp-me", true},
      {"no variable and a file at the fallback", std::nullopt, std::nullopt, AtFallback::File,
       "shared/ZelTmp-me", false},
  };
  for (const Case& c : cases) {
    CTempFolder temp;
    // "missing" is left out on purpose, so the case that names it shows that a value is chosen
    // without a look at the disk.
    for (const char* name : {"one", "two"}) ASSERT_TRUE(FileSystem::CreateFolder(temp / name));
    const std::string fallback = temp / "shared/ZelTmp-me";
    // In the one case left out here, Find has to make "shared" first and then the private folder
    // in it.
    if (c.atFallback != AtFallback::NothingNorItsParent) {
      ASSERT_TRUE(FileSystem::CreateFolder(temp / "shared"));
    }
    if (c.atFallback == AtFallback::PrivateFolder) {
      ASSERT_TRUE(FileSystem::CreatePrivateFolder(fallback));
      // Lets the check below tell a fallback that was kept from one that was emptied or made anew.
      temp.WriteFile("shared/ZelTmp-me/earlier.txt", "left by an earlier run");
    }
    if (c.atFallback == AtFallback::File) temp.WriteFile("shared/ZelTmp-me", "a file");
    CScopedEnvironment environment;
    // Runs parallel to kVariables: values[i] belongs to kVariables[i], so a third variable needs a
    // third entry here.
    const std::optional<std::string> values[] = {c.first, c.second};
    for (size_t i = 0; i < kVariables.size(); ++i) {
      if (!values[i]) {
        environment.Unset(kVariables[i]);
      } else {
        // An empty value is not joined to the test's folder, as that would give a path that is not
        // empty and Find would choose it.
        environment.Set(kVariables[i], values[i]->empty() ? "" : temp / *values[i]);
      }
    }

    TempBaseChoice choice = TempBase::Find(kVariables, fallback);

    EXPECT_EQ(choice.path, temp / c.chosen) << c.label;
    EXPECT_EQ(choice.usable, c.usable) << c.label;
    EXPECT_FALSE(FileSystem::Exists(temp / "missing")) << c.label << ": nothing is made for it";
    // With PrivateFolder the test made the fallback itself, so its absence can be expected only in
    // the other cases.
    if (choice.path != fallback && c.atFallback != AtFallback::PrivateFolder) {
      EXPECT_FALSE(FileSystem::Exists(fallback)) << c.label << ": an unused fallback is not made";
    }
    if (choice.path == fallback && c.usable) {
      EXPECT_TRUE(FileSystem::IsPrivateFolder(fallback)) << c.label;
    }
    if (c.atFallback == AtFallback::PrivateFolder) {
      EXPECT_EQ(ReadFileBytes(temp / "shared/ZelTmp-me/earlier.txt"), "left by an earlier run")
          << c.label;
    }
    if (c.atFallback == AtFallback::File) {
      EXPECT_EQ(ReadFileBytes(fallback), "a file") << c.label << ": a refused fallback stays";
    }
  }
}

// For every position, the variables before it are unset and it and all later ones are set, so Find
// must name exactly that one. With three variables and set = 1, the first is unset, the second and
// third are set, and the second is expected.
TEST(TempBase, ThePlatformsVariablesAreAskedInOrderThenItsFallback) {
  const std::vector<std::string> variables = Environment::TempFolderVariables();
  for (size_t set = 0; set < variables.size(); ++set) {
    CTempFolder temp;
    CScopedEnvironment environment;
    for (size_t i = 0; i < variables.size(); ++i) {
      if (i < set) {
        environment.Unset(variables[i]);
      } else {
        // The folder is not made; only the path is compared, and a value is taken as it is.
        environment.Set(variables[i], temp / variables[i]);
      }
    }
    EXPECT_EQ(TempBase::Find().path, temp / variables[set]) << variables[set];
  }
  // This last check runs on the platform's real fallback folder, which Find makes when nothing is
  // there. Only the path is compared, because whether it is usable depends on what already lies
  // there.
  CScopedEnvironment environment;
  for (const std::string& variable : variables) environment.Unset(variable);
  EXPECT_EQ(TempBase::Find().path, Environment::FallbackTempFolder());
}

}  // namespace
