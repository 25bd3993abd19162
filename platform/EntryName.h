// Pure rules of the names that come from outside: zip entry names and the "res" values of a
// description. Both '/' and '\' separate their parts on every platform, and ".." components,
// leading separators and drive letters are recognised so that a name can be kept inside a folder.
#pragma once

#include <string>
#include <string_view>

namespace EntryName {

// The separator a name is stored and used with once normalized.
inline constexpr char kSeparator = '/';

bool IsSeparator(char c);

// Every '\' becomes '/'. The result is also a relative path of the platform when the name is
// neither absolute nor climbing.
std::string Normalized(std::string_view name);

// True when a part of the name, split at '/' or '\', is exactly "..".
bool HasDotDotComponent(std::string_view name);

// True for "/x", "\x" and anything holding a drive colon ("C:\x", "C:x").
bool IsAbsolute(std::string_view name);

// The part after the last '/' or '\'; the whole name when there is none.
std::string FileNameOf(std::string_view name);

}  // namespace EntryName
