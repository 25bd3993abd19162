// Tests of script tables: children in order, lookups, values below a table and the table text.
#include "script/ScriptTable.h"

#include <gtest/gtest.h>

#include "script/ScriptField.h"

namespace {

// Builds small tables by hand and checks the order of children, lookup by name, values set through
// dotted paths and the written text. Children have to be added before a value is set, because
// SetValue only walks down existing children, one path piece per table, until it reaches a field.
// The two helpers read a table through its public calls: one lists the child names in order, the
// other gives a child as a field, or null when it is missing or is a table.
std::vector<std::string> ChildNames(const CScriptTable& table) {
  std::vector<std::string> names;
  for (const auto& child : table.Children()) names.push_back(child->GetName());
  return names;
}

const CScriptField* FieldOf(const CScriptTable& table, const std::string& name) {
  return dynamic_cast<const CScriptField*>(table.FindChild(name));
}

}  // namespace

// The names are in neither alphabetical nor reverse order, so a sorted container would fail here.
// The lookup map has no order of its own; the vector of children keeps it.
TEST(ScriptTable, ChildrenKeepTheOrderOfTheirAdding) {
  CScriptTable table("A.B");
  table.AddChild("zeta", CScriptTable::ChildType::Field);
  table.AddChild("Alpha", CScriptTable::ChildType::Table);
  table.AddChild("mid", CScriptTable::ChildType::Field);
  EXPECT_EQ(ChildNames(table), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  EXPECT_NE(dynamic_cast<CScriptTable*>(table.FindChild("Alpha")), nullptr);
  EXPECT_NE(FieldOf(table, "zeta"), nullptr);
  EXPECT_EQ(table.FindChild("alpha"), nullptr) << "names compare case-sensitively";
  EXPECT_EQ(table.FindChild("missing"), nullptr);
}

TEST(ScriptTable, ATakenNameGivesTheChildThatHoldsIt) {
  CScriptTable table("A.B");
  CScriptNode* first = table.AddChild("pic", CScriptTable::ChildType::Field);
  // The same pointer comes back and the count stays 1, so a repeated declaration neither replaces
  // a field nor writes it twice.
  EXPECT_EQ(table.AddChild("pic", CScriptTable::ChildType::Field), first);
  EXPECT_EQ(table.Children().size(), 1u);
}

TEST(ScriptTable, SetValueReachesFieldsBelowNestedTables) {
  CScriptTable table("A.B");
  // The name is free and the type is Table, so AddChild has just built a CScriptTable and the
  // static cast holds.
  auto* sub = static_cast<CScriptTable*>(table.AddChild("Sub", CScriptTable::ChildType::Table));
  sub->AddChild("col", CScriptTable::ChildType::Field);
  table.AddChild("pic", CScriptTable::ChildType::Field);

  EXPECT_TRUE(table.SetValue("Sub.col", "1,2,3"));
  EXPECT_EQ(FieldOf(*sub, "col")->GetText(), "Color.rgb(1,2,3)");
  EXPECT_TRUE(table.SetValue("pic.Image", "p.png"));
  EXPECT_EQ(FieldOf(table, "pic")->GetText(), R"(Image.from("./res/images/p.png"))");
  // Leading, trailing and doubled dots give empty pieces, so "..pic.." names the same field as
  // "pic".
  EXPECT_TRUE(table.SetValue("..pic..", "-1")) << "empty pieces are skipped";
  EXPECT_EQ(FieldOf(table, "pic")->GetText(), "Color.none");
}

// Each row stops at a different point. "" and "." have no piece to look up, "Sub" and "Sub.Image"
// end on a table, and "Sub.col.deeper" tries to go below a field. "Image" counts as the marker
// only when it is the last piece, so "Sub.col.Image.x" also tries to go below col.
TEST(ScriptTable, SetValueThatReachesNoFieldChangesNothing) {
  CScriptTable table("A.B");
  auto* sub = static_cast<CScriptTable*>(table.AddChild("Sub", CScriptTable::ChildType::Table));
  sub->AddChild("col", CScriptTable::ChildType::Field);
  struct Case {
    std::string rest;
  } cases[] = {{""},
               {"."},
               {"missing"},
               {"Sub"},
               {"Sub.Image"},
               {"Sub.col.deeper"},
               {"Sub.col.Image.Image"},
               {"Sub.col.Image.x"},
               {"Sub.missing"}};
  for (const auto& c : cases) {
    EXPECT_FALSE(table.SetValue(c.rest, "1,2,3")) << "rest '" << c.rest << "'";
  }
  // The field is still empty, so none of the refused paths stored a value on the way.
  EXPECT_EQ(FieldOf(*sub, "col")->GetText(), "");
}

TEST(ScriptTable, WritesItsNameChildrenAndClosingLines) {
  CScriptTable table("A.B");
  auto* sub = static_cast<CScriptTable*>(table.AddChild("Sub", CScriptTable::ChildType::Table));
  sub->AddChild("col", CScriptTable::ChildType::Field);
  table.AddChild("pic", CScriptTable::ChildType::Field);
  table.SetValue("Sub.col", "-1");
  table.SetValue("pic", "0,0,0");
  std::string out;
  EXPECT_TRUE(table.Write(out));
  // Each table puts an empty line before its closing "};", nested ones too, and an empty table
  // still has it.
  EXPECT_EQ(out, "A.B = {\nSub = {\ncol = Color.none;\n\n};\npic = Color.rgb(0,0,0);\n\n};\n");
  out.clear();
  CScriptTable empty("E.F");
  empty.Write(out);
  EXPECT_EQ(out, "E.F = {\n\n};\n");
}
