// Tests of the rules of names from outside: both separators, ".." and absolute forms.
#include "platform/EntryName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FlagCase {
  std::string name;
  bool expected;
};

TEST(EntryName, HasDotDotComponentSeesBothSeparators) {
  const std::vector<FlagCase> cases = {
      {"..", true},       {"../a", true},   {"..\\a", true},   {"a/../b", true}, {"a\\..\\b", true},
      {"a/..", true},     {"a\\..", true},  {"a/b\\..", true}, {"/..", true},    {"", false},
      {"a", false},       {"a/b/c", false}, {"..a", false},    {"a..", false},   {"a/..b/c", false},
      {"a/b../c", false}, {"...", false},   {"./a", false},    {"a/./b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryName::HasDotDotComponent(c.name), c.expected) << "name \"" << c.name << "\"";
  }
}

TEST(EntryName, IsAbsoluteKnowsRootsAndDrivesOfEitherSystem) {
  const std::vector<FlagCase> cases = {
      {"/x", true},   {"\\x", true}, {"C:\\x", true}, {"C:x", true},   {"/", true},
      {"a/b", false}, {"a", false},  {"", false},     {"a\\b", false}, {"./a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryName::IsAbsolute(c.name), c.expected) << "name \"" << c.name << "\"";
  }
}

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(EntryName, FileNameOfIsThePartAfterTheLastSeparatorOfEitherKind) {
  const std::vector<TextCase> cases = {
      {"a/b/c.txt", "c.txt"},
      {"a\\b\\c.txt", "c.txt"},
      {"a/b\\c", "c"},
      {"a\\b/c", "c"},
      {"name", "name"},
      {"dir/", ""},
      {"", ""},
      {"/root", "root"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EntryName::FileNameOf(c.input), c.expected) << "name \"" << c.input << "\"";
  }
}

TEST(EntryName, NormalizedWritesTheStoredSeparator) {
  EXPECT_EQ(EntryName::Normalized("res\\images/a.png"), "res/images/a.png");
  EXPECT_EQ(EntryName::Normalized("\\\\x"), "//x");
  EXPECT_EQ(EntryName::Normalized("plain"), "plain");
  EXPECT_TRUE(EntryName::IsSeparator('/'));
  EXPECT_TRUE(EntryName::IsSeparator('\\'));
  EXPECT_FALSE(EntryName::IsSeparator(':'));
}

}  // namespace
