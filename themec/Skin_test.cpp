// Tests of the look-ups on a skin tree.
#include "Skin.h"

#include <gtest/gtest.h>

#include "SkinTestTrees.h"

namespace {

// Builds one small tree with a nested table and a top-level field, then checks path look-up and
// the field walk against it.
CSkin Sample() {
  CSkin skin;
  skin.root.children = {Table("A", {Table("B", {IntField("x", 1), IntField("y", 2)})}),
                        IntField("z", 3)};
  return skin;
}

TEST(Skin, FindsFieldsAndTablesByDottedPath) {
  CSkin skin = Sample();
  struct Case {
    const char* path;
    bool found;
  };
  // "A.B.x.q" goes on below an integer, and "A..B" and "A." hold an empty name, so those must find
  // nothing.
  const Case cases[] = {{"A", true}, {"A.B", true},    {"A.B.x", true}, {"A.B.y", true},
                        {"z", true}, {"A.B.w", false}, {"A.C", false},  {"A.B.x.q", false},
                        {"", false}, {"A..B", false},  {"A.", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(skin.Find(c.path) != nullptr, c.found) << "path \"" << c.path << "\"";
  }
  EXPECT_EQ(skin.Find("A.B.y")->integer, 2);
}

TEST(Skin, VisitsFieldsInTreeOrderAndSkipsTables) {
  std::vector<std::string> paths;
  Sample().ForEachField(
      [&](const std::string& path, const CSkin::Node&) { paths.push_back(path); });
  // Tables A and A.B show up only as prefixes.
  EXPECT_EQ(paths, (std::vector<std::string>{"A.B.x", "A.B.y", "z"}));
}

}  // namespace
