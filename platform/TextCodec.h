// Conversion of kernel text to UTF-16 little-endian, the test for well-formed UTF-8, and the
// lower case of ASCII letters.
#pragma once

#include <string>
#include <string_view>

namespace TextCodec {

// UTF-16 code units of the text: UTF-8 is decoded; a byte that is not part of valid UTF-8
// is read as Windows-1252. The result does not depend on the process locale.
std::u16string ToUtf16(std::string_view text);

// True when the whole text is well-formed UTF-8 (ASCII alone included).
bool IsUtf8(std::string_view text);

// The character of one Windows-1252 byte; the five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) give the C1 control of the same value.
char16_t FromWindows1252(unsigned char byte);

// The same code units as little-endian bytes, without terminator.
std::string ToUtf16LeBytes(std::string_view text);

// ASCII letters lowered; every other byte, those of multi-byte characters included, unchanged.
std::string AsciiLower(std::string_view text);

}  // namespace TextCodec
