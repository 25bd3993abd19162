// Tests of what a script path piece names and of the bare node.
#include "script/ScriptNode.h"

#include <gtest/gtest.h>

// Checks how the first byte alone decides between field and table, and that a bare node leaves the
// output untouched; "{" and "`" are the bytes just after z and just before a.
TEST(ScriptNode, OnlyLowercaseAToZNamesAField) {
  struct Case {
    std::string piece;
    bool field;
  } cases[] = {
      {"pic", true},        {"a", true},     {"z9", true},    {"Sub", false},
      {"Image", false},     {"9pic", false}, {"_pic", false}, {"", false},
      {"\xC3\xA9t", false}, {"{x", false},   {"`x", false},   {"-x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CScriptNode::NamesField(c.piece), c.field) << "piece '" << c.piece << "'";
  }
}

// The string starts with text so that clearing it would show up as well as appending to it.
TEST(ScriptNode, BareNodeWritesNothing) {
  CScriptNode node("name");
  std::string out = "before";
  EXPECT_FALSE(node.Write(out));
  EXPECT_EQ(out, "before");
  EXPECT_EQ(node.GetName(), "name");
}
