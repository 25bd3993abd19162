// Tests of the layout reader: the shipped layouts read, and every malformed value is refused
// with a message that names where it is.
#include "ScreenLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PreviewFixtures.h"

namespace {

using ::testing::HasSubstr;

// Feeds JSON texts to CScreenLayout::Read and checks either what was parsed or the error text. The
// shipped layouts are checked for size and screen names, and a small inline layout for the three
// kinds of item. Refusals run through a table that pairs a faulty text with a piece of the message
// expected for it. Table cases read into a new object each time, so no result carries over to the
// next.
TEST(ScreenLayout, ShippedLayoutsHaveTheirFourScreens) {
  struct Case {
    const char* model;
    int width, height;
  } cases[] = {{"Kestrel_K200", 128, 160}, {"Heron_H350", 240, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    CScreenLayout layout;
    std::string error;
    ASSERT_TRUE(layout.Read(ShippedLayout(c.model), error)) << error;
    EXPECT_EQ(layout.Model(), c.model);
    EXPECT_EQ(layout.Width(), c.width);
    EXPECT_EQ(layout.Height(), c.height);
    std::vector<std::string> names;
    for (const auto& screen : layout.Screens()) names.push_back(screen.name);
    // Comparing whole vectors also fixes the order of the screens, not just their names.
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "main menu", "list", "dialog"}));
  }
}

TEST(ScreenLayout, ReadsEachKindOfItem) {
  CScreenLayout layout;
  std::string error;
  // The text sits at [20, 10] on a 20 x 10 screen: the far corner is still allowed for text, while
  // a rectangle could not start there.
  ASSERT_TRUE(layout.Read(R"({"model": "M", "screen": {"width": 20, "height": 10}, "screens": [
      {"name": "s", "draw": [{"image": "A.b", "rect": [1, 2, 3, 4]},
                             {"color": "A.c", "rect": [0, 0, 20, 10]},
                             {"text": "Hi", "color": "A.c", "at": [20, 10], "size": 9,
                              "align": "right"}]}]})",
                          error))
      << error;
  const auto& items = layout.Screens().at(0).items;
  // Fatal, because the lines after it index the items without a bounds check.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, CScreenLayout::ItemKind::Image);
  EXPECT_EQ(items[0].rect.height, 4);
  EXPECT_EQ(items[1].kind, CScreenLayout::ItemKind::Color);
  EXPECT_EQ(items[2].kind, CScreenLayout::ItemKind::Text);
  EXPECT_EQ(items[2].align, CScreenLayout::Align::Right);
  EXPECT_EQ(items[2].size, 9);
  // A.c is named by the colour item and again by the text item, but must be listed once.
  EXPECT_EQ(layout.FieldNames(), (std::vector<std::string>{"A.b", "A.c"}));
}

TEST(ScreenLayout, RefusesMalformedLayouts) {
  // Wraps a screen object and the contents of a "draw" list into an otherwise valid layout, so
  // that only the part under test can fail. An empty draw gives an empty list, which the reader
  // accepts, leaving the screen size as the only fault.
  auto with = [](const std::string& screen, const std::string& draw) {
    return R"({"model": "M", "screen": )" + screen + R"(, "screens": [{"name": "s", "draw": [)" +
           draw + "]}]}";
  };
  // A valid size for the cases whose fault lies in an item. It sets their limits: [15, 0, 6, 1]
  // fails because only 5 columns remain from x = 15, and "at" [0, 11] because y may be at most 10.
  const std::string size = R"({"width": 20, "height": 10})";
  struct Case {
    std::string json;
    // Only a piece of the message, chosen to show the place or the rule that was broken.
    const char* message;
  } cases[] = {
      {"{", "not JSON"},
      {"[]", "must be an object"},
      {R"({"screen": {"width": 1, "height": 1}, "screens": []})", "\"model\" missing"},
      {with(R"({"width": 0, "height": 10})", ""), "screen width: must lie between 1 and 2048"},
      {with(R"({"width": 20, "height": 5000})", ""), "screen height"},
      {with(R"({"width": "20", "height": 10})", ""), "must be a whole number"},
      {R"({"model": "M", "screen": {"width": 2, "height": 2}, "screens": []})", "1 to 16 screens"},
      {with(size, R"({"image": "A.b", "rect": [15, 0, 6, 1]})"), "s item 1 rect width"},
      {with(size, R"({"image": "A.b", "rect": [0, 0, 1]})"), "[x, y, width, height]"},
      {with(size, R"({"color": "A.b", "rect": [-1, 0, 1, 1]})"), "rect x"},
      {with(size, R"({"image": "", "rect": [0, 0, 1, 1]})"), "non-empty text"},
      {with(size, R"({"shape": "A.b"})"), "needs \"image\", \"color\" or \"text\""},
      {with(size, R"({"text": "t", "color": "A.b", "at": [0, 11]})"), "at y"},
      {with(size, R"({"text": "t", "color": "A.b", "at": [0, 1], "size": 1000})"), "size"},
      {with(size, R"({"text": "t", "color": "A.b", "at": [0, 1], "align": "up"})"), "align"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    CScreenLayout layout;
    std::string error;
    EXPECT_FALSE(layout.Read(c.json, error));
    EXPECT_THAT(error, HasSubstr(c.message));
    // A refused text must leave the object without screens.
    EXPECT_TRUE(layout.Screens().empty());
  }
}

}  // namespace
