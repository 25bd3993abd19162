// Pure rules of the platform's own paths: separators, joining and splitting, in an explicit
// style. A POSIX path is separated by '/' alone ('\' is part of a name); a Windows path by
// both, and may start with a drive. Names that come from outside are EntryName's business.
#pragma once

#include <string>
#include <string_view>

namespace HostPath {

enum class PathStyle { Posix, Windows };

#if defined(_WIN32)
inline constexpr PathStyle kNativeStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
#endif

// The separator the style writes.
constexpr char SeparatorOf(PathStyle style) { return style == PathStyle::Windows ? '\\' : '/'; }
inline constexpr char kSeparator = SeparatorOf(kNativeStyle);

// What ends the file name of a program of this system: nothing on POSIX, ".exe" on Windows.
#if defined(_WIN32)
inline constexpr std::string_view kProgramSuffix = ".exe";
#else
inline constexpr std::string_view kProgramSuffix = "";
#endif

bool IsSeparator(char c, PathStyle style = kNativeStyle);

// A path that does not depend on the current folder: one starting with a separator and, in
// the Windows style, one starting with a drive ("C:\x", and "C:x", which names the current
// folder of drive C, not of the process).
bool IsAbsolute(std::string_view path, PathStyle style = kNativeStyle);

// Joins folder and name with exactly one separator between them; an empty folder and a bare
// drive ("C:") take none.
std::string Join(std::string_view folder, std::string_view name, PathStyle style = kNativeStyle);

// A relative path of the style as a zip entry name: each of the style's separators written as
// '/', every other byte as it is (in the POSIX style a '\' stays part of a name).
std::string AsEntryName(std::string_view relativePath, PathStyle style = kNativeStyle);

// The part after the last separator; the whole text when there is none.
std::string FileNameOf(std::string_view path, PathStyle style = kNativeStyle);

// The part before the last separator, without it; empty when there is none.
std::string FolderOf(std::string_view path, PathStyle style = kNativeStyle);

// The text from the last dot of the file name on, dot included; empty without a dot.
std::string ExtensionOf(std::string_view path, PathStyle style = kNativeStyle);

// The path without separators at its end; a path of separators only keeps one.
std::string WithoutTrailingSeparators(std::string_view path, PathStyle style = kNativeStyle);

// The four parts of a path: drive ("C:", Windows style only), folder (with its trailing
// separator), base name and extension (with its dot). Any part may be empty, and the parts
// joined in this order give the path back.
struct PathParts {
  std::string drive;
  std::string folder;
  std::string baseName;
  std::string extension;
};
PathParts SplitPath(std::string_view path, PathStyle style = kNativeStyle);

}  // namespace HostPath
