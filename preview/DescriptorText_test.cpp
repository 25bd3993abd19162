// Tests of the descriptor text: UTF-16LE to UTF-8, with every odd input giving a text.
#include "DescriptorText.h"

#include <gtest/gtest.h>

namespace {

TEST(DescriptorText, DecodesUtf16LittleEndian) {
  struct Case {
    const char* name;
    // Bytes with a NUL need the explicit length, since a plain literal would end at the first NUL.
    // The lone high surrogate's literal is split before "a" because a hex escape takes in every
    // hex digit that follows it.
    std::string bytes;
    std::string text;
  } cases[] = {
      {"byte-order mark dropped", std::string("\xFF\xFE<\0a\0>\0", 8), "<a>"},
      {"no byte-order mark", std::string("a\0b\0", 4), "ab"},
      {"e acute", std::string("\xFF\xFE\xE9\x00", 4), "\xC3\xA9"},
      {"euro sign", std::string("\xAC\x20", 2), "\xE2\x82\xAC"},
      {"surrogate pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
      {"lone high surrogate",
       std::string("\x3D\xD8"
                   "a\0",
                   4),
       "\xEF\xBF\xBD"
       "a"},
      {"lone low surrogate", std::string("\x00\xDE", 2), "\xEF\xBF\xBD"},
      {"odd last byte", std::string("a\0b", 3), "a\xEF\xBF\xBD"},
      {"empty", "", ""},
      {"mark only", "\xFF\xFE", ""},
  };
  // The case name is printed on a mismatch, as the raw bytes alone would be hard to tell apart.
  for (const Case& c : cases) EXPECT_EQ(DescriptorText(c.bytes), c.text) << c.name;
}

}  // namespace
