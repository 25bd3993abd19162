// Tests of the numbered colour list of a skin scheme.
#include "input/SkinScheme.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

// Exercises the numbering that ties AddColor to FindColor: a colour takes the next number as it is
// added, and the lookup subtracts the first held number to get an index. Clear empties the list
// but lets the numbering run on. Each test builds its own SkinScheme, so its numbers begin at 7.
TEST(SkinScheme, NumbersColoursFromSevenInTheOrderAdded) {
  SkinScheme scheme;
  scheme.AddColor(1, 2, 3, 1);
  scheme.AddColor(4, 5, 6, 0);
  // -7 and 300 lie outside 0 to 255 and must come back unchanged: components are stored as given.
  scheme.AddColor(-7, 300, 9, 2);

  ASSERT_EQ(scheme.Count(), 3u);
  EXPECT_EQ(scheme.GetNextNumber(), 10);
  const ColorEntry* first = scheme.FindColor(7);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->number, 7);
  EXPECT_EQ(first->red, 1);
  EXPECT_EQ(first->green, 2);
  EXPECT_EQ(first->blue, 3);
  EXPECT_EQ(first->flag, 1);
  const ColorEntry* third = scheme.FindColor(9);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->red, -7);
  EXPECT_EQ(third->green, 300);
  EXPECT_EQ(third->flag, 2);
}

TEST(SkinScheme, FindsNothingOutsideTheNumberedColours) {
  SkinScheme scheme;
  EXPECT_EQ(scheme.FindColor(7), nullptr);
  scheme.AddColor(1, 1, 1, 1);
  scheme.AddColor(2, 2, 2, 1);
  // The list holds 7 and 8, so 6 and 9 are the nearest misses; the extremes need the 64-bit
  // subtraction in FindColor.
  for (int32_t number : {INT32_MIN, -1, 0, 6, 9, 10, INT32_MAX}) {
    EXPECT_EQ(scheme.FindColor(number), nullptr) << number;
  }
  EXPECT_NE(scheme.FindColor(8), nullptr);
}

TEST(SkinScheme, ClearKeepsTheNextNumberAndTheName) {
  SkinScheme scheme;
  scheme.SetName("Autumn");
  scheme.AddColor(1, 1, 1, 1);
  scheme.AddColor(2, 2, 2, 1);
  scheme.Clear();

  EXPECT_EQ(scheme.Count(), 0u);
  EXPECT_EQ(scheme.FindColor(7), nullptr);
  EXPECT_EQ(scheme.GetName(), "Autumn");
  EXPECT_EQ(scheme.GetNextNumber(), 9);

  // Numbers 7 and 8 are used up, so this colour gets 9 and sits at index 9 - 9 = 0.
  scheme.AddColor(5, 5, 5, 1);
  const ColorEntry* color = scheme.FindColor(9);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->red, 5);
  EXPECT_EQ(scheme.FindColor(7), nullptr);
}

TEST(SkinScheme, FindsEveryColourOfALongList) {
  SkinScheme scheme;
  for (int i = 0; i < 5000; ++i) scheme.AddColor(i, i + 1, i + 2, 1);
  for (int i = 0; i < 5000; i += 499) {
    const ColorEntry* color = scheme.FindColor(SkinScheme::kFirstColorNumber + i);
    ASSERT_NE(color, nullptr) << i;
    EXPECT_EQ(color->red, i);
    EXPECT_EQ(color->number, SkinScheme::kFirstColorNumber + i);
  }
}

// The lines a scheme file is read in: a carriage return counts as part of a line only where no
// line feed follows it, and no empty line follows a last line feed.
TEST(SkinScheme, LinesAreSplitAtLineFeeds) {
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"", {}},
      {"name", {"name"}},
      {"name\n", {"name"}},
      {"name\r\n1 2 3 1\r\n", {"name", "1 2 3 1"}},
      {"name\n\n7", {"name", "", "7"}},
      {"name\n1 2 3 1\r", {"name", "1 2 3 1\r"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(SkinScheme::Lines(text), lines) << text;
}
