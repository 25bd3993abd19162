// Decodes descriptor bytes from UTF-16LE to UTF-8.
#include "DescriptorText.h"

#include <cstdint>

namespace {

// Lies in the three-byte range of AppendUtf8, so it comes out as EF BF BD.
constexpr char32_t kReplacement = 0xFFFD;

// Appends one code point as one to four bytes: the first byte takes the top bits, each later one
// six more. U+20AC gives E2 (20AC >> 12 is 2), 82 and AC. Surrogates must be replaced by the
// caller, as they would be encoded here like other values.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Low byte first. The caller makes sure that at + 1 is inside the view; the uint8_t casts keep
// bytes from 0x80 up from turning negative where char is signed.
char16_t UnitAt(std::string_view bytes, size_t at) {
  return static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string DescriptorText(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFF\xFE") bytes.remove_prefix(2);
  std::string text;
  text.reserve(bytes.size() / 2);
  size_t at = 0;
  while (at + 1 < bytes.size()) {
    const char16_t unit = UnitAt(bytes, at);
    at += 2;
    // The second unit is consumed only when it completes a pair, so after a lone high surrogate
    // the next unit is still decoded by itself.
    if (IsHigh(unit) && at + 1 < bytes.size() && IsLow(UnitAt(bytes, at))) {
      const char16_t low = UnitAt(bytes, at);
      at += 2;
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsHigh(unit) || IsLow(unit)) {
      AppendUtf8(text, kReplacement);
    } else {
      AppendUtf8(text, unit);
    }
  }
  // The loop takes two bytes at a time, so a rest here is exactly one byte.
  if (at < bytes.size()) AppendUtf8(text, kReplacement);
  return text;
}
