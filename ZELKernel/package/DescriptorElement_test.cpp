// Tests of descriptor elements: value splitting and the one-line UTF-16LE form.
#include "package/DescriptorElement.h"

#include <gtest/gtest.h>

#include "platform/TextCodec.h"

namespace {

// Elements are built in memory, written at a chosen depth and compared with an expected line
// converted by the same TextCodec. Splitting is checked through GetValues, and layout through the
// bytes of Write, where each level adds one space of indent. Since both sides share the codec, the
// tests on code units and surrogate pairs compare with bytes written out by hand instead.
std::string Utf16(std::string_view text) { return TextCodec::ToUtf16LeBytes(text); }

// Starts from an empty buffer, so the result holds this element and its sub-tree alone; it also
// checks that Write reports true.
std::string Written(const CDescriptorElement& element, int32_t depth) {
  std::string bytes;
  EXPECT_TRUE(element.Write(bytes, depth));
  return bytes;
}

}  // namespace

TEST(DescriptorElement, ValueTextIsCutAtCommasAndEmptyPiecesDropped) {
  // In ",a,,b," the pieces before the first comma, between the middle two and after the last are
  // empty and vanish, leaving a and b. Spaces are not trimmed.
  struct Case {
    std::string text;
    std::vector<std::string> values;
  } cases[] = {
      {"pictures,user", {"pictures", "user"}},
      {",a,,b,", {"a", "b"}},
      {"", {}},
      {",,,", {}},
      {",user", {"user"}},
      {" a b , c ", {" a b ", " c "}},
      {"single", {"single"}},
  };
  for (const auto& c : cases) {
    CDescriptorElement element("e", c.text);
    EXPECT_EQ(element.GetValues(), c.values) << "value text '" << c.text << "'";
  }
}

TEST(DescriptorElement, LeafIsWrittenWithItsValuesJoinedBySingleCommas) {
  // Empty pieces are gone before joining, so ",user" comes out without its comma and "a,,b" as
  // "a,b". "My Theme, Inc" survives unchanged because the space stays with the second piece.
  // Markup characters are copied as they are.
  struct Case {
    std::string value;
    int32_t depth;
    std::string line;
  } cases[] = {
      {"", 2, "  <content-usage></content-usage>"},
      {",user", 2, "  <content-usage>user</content-usage>"},
      {"a,,b", 0, "<content-usage>a,b</content-usage>"},
      {"x<y&z\"'>", 1, " <content-usage>x<y&z\"'></content-usage>"},
      {"My Theme, Inc", 3, "   <content-usage>My Theme, Inc</content-usage>"},
  };
  for (const auto& c : cases) {
    CDescriptorElement element("content-usage", c.value);
    EXPECT_EQ(Written(element, c.depth), Utf16(c.line)) << "value '" << c.value << "'";
  }
}

TEST(DescriptorElement, ElementWithChildrenClosesOnItsIndentAndTheTopLevelWithout) {
  CDescriptorElement top("content-descriptor", "");
  CDescriptorElement* data = top.AddChild("content-data", "");
  data->AddChild("content-uri", "abc");
  data->AddChild("content-name", "My Theme Wallpaper");
  CDescriptorElement* attributes = top.AddChild("content-attributes", "");
  attributes->AddChild("content-browsable", "false");
  std::string line =
      "<content-descriptor> <content-data>  <content-uri>abc</content-uri>  "
      "<content-name>My Theme Wallpaper</content-name> </content-data> <content-attributes>  "
      "<content-browsable>false</content-browsable> </content-attributes></content-descriptor>";
  EXPECT_EQ(Written(top, 0), Utf16(line));
}

TEST(DescriptorElement, ChildrenKeepTheOrderTheyWereAddedIn) {
  CDescriptorElement parent("p", "");
  // Added as b then a, so sorting by name would show.
  CDescriptorElement* first = parent.AddChild("b", "1");
  CDescriptorElement* second = parent.AddChild("a", "2");
  ASSERT_EQ(parent.GetChildren().size(), 2u);
  // The first pointer must still match after the second AddChild: a growing vector moves the
  // unique_ptrs, not the elements they own.
  EXPECT_EQ(parent.GetChildren()[0].get(), first);
  EXPECT_EQ(parent.GetChildren()[1].get(), second);
  EXPECT_EQ(Written(parent, 0), Utf16("<p> <b>1</b> <a>2</a></p>"));
}

TEST(DescriptorElement, ValuesOfAnElementWithChildrenComeBeforeTheChildren) {
  CDescriptorElement parent("p", "v,w");
  parent.AddChild("c", "");
  // At depth 1 the element opens and closes on one space, and its child stands on two.
  EXPECT_EQ(Written(parent, 1), Utf16(" <p>v,w  <c></c> </p>"));
}

TEST(DescriptorElement, TextBecomesLittleEndianCodeUnitsWithoutLineBreaks) {
  CDescriptorElement element("n", "caf\xC3\xA9 \xE9");
  std::string bytes = Written(element, 0);
  // Thirteen code units of two bytes each make 26; the length is explicit because of the zero
  // bytes.
  std::string expected("<\0n\0>\0c\0a\0f\0\xE9\0 \0\xE9\0<\0/\0n\0>\0", 26);
  EXPECT_EQ(bytes, expected) << "UTF-8 and a stray Windows-1252 byte both give U+00E9";
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  EXPECT_EQ(bytes.find('\n'), std::string::npos);
}

TEST(DescriptorElement, CharactersBeyondTheBasicPlaneBecomeSurrogatePairs) {
  CDescriptorElement element("n", "\xF0\x9F\x8E\xB5");
  std::string bytes = Written(element, 0);
  // The three units of "<n>" fill bytes 0 to 5. U+1F3B5 less 0x10000 is 0xF3B5, which splits into
  // D83C and DFB5, each stored low byte first.
  EXPECT_EQ(bytes.substr(6, 4), std::string("\x3C\xD8\xB5\xDF", 4));
}

TEST(DescriptorElement, LongPiecesAreWrittenWhole) {
  std::string value(6000, 'x');
  // One odd character in a uniform run makes a shifted or repeated part visible.
  value[4998] = 'y';
  CDescriptorElement element("n", value);
  EXPECT_EQ(Written(element, 0), Utf16("<n>" + value + "</n>"));
}

// CContentDescriptor::FileBytes depends on this, since it passes one buffer holding the mark
// through all its top-level elements.
TEST(DescriptorElement, WriteAppendsToWhatIsAlreadyThere) {
  CDescriptorElement element("n", "v");
  std::string bytes = "AB";
  element.Write(bytes, 0);
  EXPECT_EQ(bytes, "AB" + Utf16("<n>v</n>"));
}
