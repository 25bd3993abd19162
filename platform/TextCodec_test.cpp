// Tests of kernel text to UTF-16 (UTF-8 decoded, stray bytes read as Windows-1252, any locale)
// and of ASCII lowering.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// One input with the UTF-16 units expected of it; the name only labels failure messages.
struct CodecCase {
  std::string name;
  std::string text;
  std::u16string units;
};

// Shared by all locale runs and built once. In the malformed cases each rejected byte is read
// alone: C0 80 gives U+00C0 and then the euro sign for 80, and the cut-off E2 82 gives U+00E2 and
// U+201A.
const std::vector<CodecCase>& Cases() {
  // Texts holding a zero byte need an explicit length, or the string would end there. A hex escape
  // also swallows every hex digit after it, so a letter from a to f behind one needs a split
  // literal.
  static const std::vector<CodecCase> cases = {
      {"empty", "", u""},
      {"ascii", "Theme 1.0\r\n", u"Theme 1.0\r\n"},
      {"nul byte", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"e acute in UTF-8", "\xC3\xA9", u"\u00E9"},
      {"lone e acute byte", "\xE9", u"\u00E9"},
      {"lone e acute between letters", "caf\xE9s", u"caf\u00E9s"},
      {"euro byte", "\x80", u"\u20AC"},
      {"Windows-1252 high row", "\x85\x91\x92\x99\x9F", u"\u2026\u2018\u2019\u2122\u0178"},
      {"undefined Windows-1252 bytes", "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
      {"Latin-1 bytes", "\xA0\xFF", u"\u00A0\u00FF"},
      {"three-byte character", "\xE2\x82\xAC", u"\u20AC"},
      {"four-byte character", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"last character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"overlong slash", "\xC0\xAF", u"\u00C0\u00AF"},
      {"overlong nul", "\xC0\x80", u"\u00C0\u20AC"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\u00E0\u20AC\u00AF"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", u"\u00F0\u20AC\u20AC\u00AF"},
      {"high surrogate encoded", "\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
      {"low surrogate encoded", "\xED\xBF\xBF", u"\u00ED\u00BF\u00BF"},
      {"above the last character", "\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},
      {"lead byte F5", "\xF5\x80\x80\x80", u"\u00F5\u20AC\u20AC\u20AC"},
      {"truncated at the end", "ab\xE2\x82", u"ab\u00E2\u201A"},
      {"continuation without lead", "\xA9z", u"\u00A9z"},
      {"lead followed by ASCII", "\xC3z", u"\u00C3z"},
      {"valid after stray", "\xE9\xC3\xA9", u"\u00E9\u00E9"},
      {"mixed", "\xC3\x89t\xE9 \xE2\x82\xAC\x80", u"\u00C9t\u00E9 \u20AC\u20AC"},
  };
  return cases;
}

// Low byte first whatever the byte order of the host: U+20AC gives AC 20.
std::string LittleEndianBytes(const std::u16string& units) {
  std::string bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

void ExpectEveryCase(const std::string& locale) {
  for (const auto& c : Cases()) {
    EXPECT_EQ(TextCodec::ToUtf16(c.text), c.units) << c.name << " under locale " << locale;
    EXPECT_EQ(TextCodec::ToUtf16LeBytes(c.text), LittleEndianBytes(c.units))
        << c.name << " under locale " << locale;
  }
}

// Restores the locale the test found.
class CLocaleGuard {
 public:
  // A null locale only queries. The name is copied because later setlocale calls may overwrite the
  // returned string.
  CLocaleGuard() : m_saved(std::setlocale(LC_ALL, nullptr)) {}
  ~CLocaleGuard() { std::setlocale(LC_ALL, m_saved.c_str()); }
  // A copy would restore the locale a second time, at the end of its own scope.
  CLocaleGuard(const CLocaleGuard&) = delete;
  CLocaleGuard& operator=(const CLocaleGuard&) = delete;

 private:
  std::string m_saved;
};

TEST(TextCodec, DecodesUtf8AndReadsStrayBytesAsWindows1252) { ExpectEveryCase("(default)"); }

TEST(TextCodec, TheResultDoesNotDependOnTheLocale) {
  // Declared ahead of the loop, so the locale is restored however the test ends.
  CLocaleGuard guard;
  int tried = 0;
  for (const char* locale :
       {"C", "C.UTF-8", "C.utf8", "POSIX", "en_US.UTF-8", "de_DE.ISO-8859-1",
        "English_United States.1252", "Greek_Greece.1253"}) {
    // Locale names differ between systems; null means this one is not available and the current
    // locale is unchanged, so it does not count as tried.
    if (std::setlocale(LC_ALL, locale) == nullptr) continue;
    ++tried;
    ExpectEveryCase(locale);
  }
  // A single locale could not show that the result is independent of it.
  EXPECT_GE(tried, 2) << "fewer than two locales are installed";
}

// Bytes written out by hand, so this check does not rest on LittleEndianBytes, which works the
// same way as the tested code. For U+1F600, taking off 0x10000 leaves 0xF600: its upper bits 0x3D
// give D83D, its low ten bits 0x200 give DE00, stored as 3D D8 00 DE.
TEST(TextCodec, TheLittleEndianBytesOfEAcuteAreE9Then00) {
  EXPECT_EQ(TextCodec::ToUtf16LeBytes("\xC3\xA9"), std::string("\xE9\x00", 2));
  EXPECT_EQ(TextCodec::ToUtf16LeBytes("\xE9"), std::string("\xE9\x00", 2));
  EXPECT_EQ(TextCodec::ToUtf16LeBytes("\x80"), std::string("\xAC\x20", 2));
  EXPECT_EQ(TextCodec::ToUtf16LeBytes("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
}

struct LowerCase {
  std::string input;
  std::string expected;
};

TEST(TextCodec, AsciiLowerLeavesMultiByteCharactersAlone) {
  // The characters @, [, ` and { stand directly beside the ranges A to Z and a to z, so a bound
  // wrong by one shows. The lone C9 is a capital letter in Windows-1252 and must still stay as it
  // is.
  const std::vector<LowerCase> cases = {
      {"MyTheme", "mytheme"},
      {"ABCXYZ@[`{", "abcxyz@[`{"},
      {"already lower 123", "already lower 123"},
      // "É" is C3 89: lowering its bytes one by one would turn them into other characters.
      {"\xC3\x89T\xC3\x89", "\xC3\x89t\xC3\x89"},
      {"\xD0\x96Z", "\xD0\x96z"},
      {"\xF0\x9F\x98\x80Q", "\xF0\x9F\x98\x80q"},
      {"\xC9", "\xC9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextCodec::AsciiLower(c.input), c.expected) << "text \"" << c.input << "\"";
  }
}

}  // namespace
