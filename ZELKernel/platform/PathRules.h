// Pure path rules: the separator, splitting and joining, and the checks that keep names inside a
// folder.
#pragma once

#include <string>
#include <string_view>

namespace PathRules {

// The one separator this platform writes; readers accept both '/' and '\'.
inline constexpr char kSeparator = '/';

// A name appended to a path, with its leading separator ("ZEL-Temp" -> "/ZEL-Temp").
std::string Child(std::string_view name);

bool IsSeparator(char c);

// Joins folder and name with exactly one separator between them.
std::string Join(std::string_view folder, std::string_view name);

// Every '\' becomes the platform separator.
std::string NormalizeSeparators(std::string_view path);

// True when a component of the path, split at '/' or '\', is exactly "..".
bool HasDotDotComponent(std::string_view path);

// True for "/x", "\x" and anything holding a drive colon ("C:\x", "C:x").
bool IsAbsoluteName(std::string_view path);

// The part after the last separator ('/' or '\'); the whole text when there is none.
std::string FileNameOf(std::string_view path);

// The part before the last separator, without it; empty when there is none.
std::string FolderOf(std::string_view path);

// The text from the last dot of the file name on, dot included; empty without a dot.
std::string ExtensionOf(std::string_view path);

// ASCII letters lowered; every other byte, those of multi-byte characters included, unchanged.
std::string AsciiLower(std::string_view text);

// The four parts of a path the way a Windows path splits: drive ("C:"), folder (with its
// trailing separator), base name and extension (with its dot). Any part may be empty.
struct PathParts {
  std::string drive;
  std::string folder;
  std::string baseName;
  std::string extension;
};
PathParts SplitPath(std::string_view path);

}  // namespace PathRules
