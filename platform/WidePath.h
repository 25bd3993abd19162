// UTF-8 kernel text and paths as the wide text the Win32 calls take, and back.
#pragma once

#include <string>
#include <string_view>

namespace WidePath {

// UTF-16 of the UTF-8 text; a byte that is not valid UTF-8 is read as Windows-1252.
std::wstring Wide(std::string_view utf8);
// UTF-8 of the UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

// The path as an absolute "\\?\" path for the wide file calls, so that names past 260
// characters, names ending in "." or " " and names outside ASCII all reach the file system as
// they are. "/" and "\" both separate; "." and ".." components are resolved here.
std::wstring ForCall(std::string_view path);

// The absolute form of the path with "\" separators, "." and ".." resolved, without the
// "\\?\" prefix; empty when the current folder cannot be read.
std::string Absolute(std::string_view path);

}  // namespace WidePath
