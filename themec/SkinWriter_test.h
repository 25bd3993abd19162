// Helpers of the tests of writing skins: spoiling the files a skin names before it is written.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SkinTestTrees.h"
#include "SkinWriter.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

// The names in a folder.
inline std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct SpoiledSkin {
  const char* name;
  std::function<void(const std::string& folder)> spoil;  // changes the skin's files
  std::string expected;                                    // part of the error
};

// For each case: a skin of two images whose files are then spoiled fails to be written, with
// the expected error, and leaves nothing in the output folder.
inline void ExpectFailuresLeaveNothing(const std::vector<SpoiledSkin>& cases) {
  for (const auto& c : cases) {
    CTempFolder folder;
    CScopedCurrentFolder here(folder.Path());
    folder.WriteFile("res/images/a.png", "a");
    folder.WriteFile("res/images/b.png", "b");
    std::filesystem::create_directory(folder / "out");
    CSkin skin;
    skin.images = {ImageEntry("./res/images/a.png"), ImageEntry("res\\images\\b.png")};
    skin.root.children = {Table("Main", {ImageField("a", skin, 0), ImageField("b", skin, 1)})};
    c.spoil(folder.Path());

    std::string error;
    EXPECT_FALSE(CSkinWriter().Write(skin, folder / "out/t-skin.bar", error)) << c.name;
    EXPECT_THAT(error, ::testing::HasSubstr(c.expected)) << c.name;
    EXPECT_TRUE(Listing(folder / "out").empty()) << c.name;
  }
}
