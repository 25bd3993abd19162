// Tests of the layout choice: a skin finds its model's layout by its fields, a named model
// finds its file, and names that are no model or have no layout are refused.
#include "LayoutChoice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PreviewFixtures.h"
#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;

// Each skin is built from a shipped layout, then matched against the whole folder, so its own
// layout has to win over the others there.
TEST(LayoutChoice, SkinFindsTheLayoutWhoseFieldsItHolds) {
  for (const char* model : {"Kestrel_K200", "Heron_H350"}) {
    SCOPED_TRACE(model);
    CScreenLayout layout;
    std::string error;
    ASSERT_TRUE(LayoutChoice::ForSkin(LayoutFolder(), ModelSkin(ShippedLayout(model)).Skin(),
                                      layout, error))
        << error;
    EXPECT_EQ(layout.Model(), model);
  }
}

// The share is counted against the layout's fields and not the skin's. When two layouts find the
// same number of fields, the one that names fewer therefore has the larger share.
TEST(LayoutChoice, SkinWithSomeFieldsMissingStillFindsItsLayout) {
  CSkinFixture partial;
  partial.Image("IdleScreen.Background.image", "x").Color("ListView.Item.text_color", 1, 2, 3);
  CScreenLayout layout;
  std::string error;
  ASSERT_TRUE(LayoutChoice::ForSkin(LayoutFolder(), partial.Skin(), layout, error)) << error;
  EXPECT_EQ(layout.Model(), "Kestrel_K200") << "the larger share of its fields";
}

// A and B name the same single field and differ only in its rectangle. A skin with Y.b holds 0 of
// 1 in both and fits neither; one with X.a holds 1 of 1 in both, which is a tie.
TEST(LayoutChoice, RefusesSkinsThatFitNoLayoutOrTwo) {
  CTempFolder folder;
  folder.WriteFile("layout_A.json", R"({"model": "A", "screen": {"width": 2, "height": 2},
      "screens": [{"name": "s", "draw": [{"color": "X.a", "rect": [0, 0, 1, 1]}]}]})");
  folder.WriteFile("layout_B.json", R"({"model": "B", "screen": {"width": 2, "height": 2},
      "screens": [{"name": "s", "draw": [{"color": "X.a", "rect": [0, 0, 2, 2]}]}]})");
  // Lacks the prefix. If it were read, its content would make ForSkin fail with a parse error
  // instead of the expected messages.
  folder.WriteFile("notes.json", "not a layout, never read");
  CScreenLayout layout;
  std::string error;
  CSkinFixture other;
  other.Color("Y.b", 1, 2, 3);
  EXPECT_FALSE(LayoutChoice::ForSkin(folder.Path(), other.Skin(), layout, error));
  EXPECT_THAT(error, HasSubstr("fits the skin's fields; name the model with --model"));
  CSkinFixture both;
  both.Color("X.a", 1, 2, 3);
  EXPECT_FALSE(LayoutChoice::ForSkin(folder.Path(), both.Skin(), layout, error));
  EXPECT_THAT(error, HasSubstr("several screen layouts"));
  // Naming the model settles the tie, as ForModel reads just that one file and compares no fields.
  EXPECT_TRUE(LayoutChoice::ForModel(folder.Path(), "B", layout, error)) << error;
  EXPECT_EQ(layout.Width(), 2);
}

// The cases stop at different steps. Osprey_O1 is a proper name without a file, and Broken has a
// file that the parser refuses. The other four fail the name check before a path is built, so the
// message speaks of the name and not of a missing file.
TEST(LayoutChoice, NamedModelNeedsItsLayoutFile) {
  CTempFolder folder;
  folder.WriteFile("layout_Broken.json", "{");
  folder.WriteFile("layout_x.json", "{}");
  struct Case {
    const char* model;
    const char* message;
  } cases[] = {
      {"Osprey_O1", "no screen layout for the model Osprey_O1"},
      {"Broken", "layout_Broken.json: not JSON"},
      {"../layout_x", "is not a model name"},
      {"a/b", "is not a model name"},
      {".hidden", "is not a model name"},
      {"", "is not a model name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    CScreenLayout layout;
    std::string error;
    EXPECT_FALSE(LayoutChoice::ForModel(folder.Path(), c.model, layout, error));
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

}  // namespace
