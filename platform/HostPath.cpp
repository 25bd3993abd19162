// Pure rules of the platform's own paths; no operating-system call is made here.
#include "platform/HostPath.h"

namespace HostPath {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the drive at the start of the path: 2 for "C:" in the Windows style, else 0.
size_t DriveLength(std::string_view path, PathStyle style) {
  bool hasDrive =
      style == PathStyle::Windows && path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
  return hasDrive ? 2 : 0;
}

size_t LastSeparator(std::string_view path, PathStyle style) {
  return style == PathStyle::Windows ? path.find_last_of("/\\") : path.rfind('/');
}

}  // namespace

bool IsSeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool IsAbsolute(std::string_view path, PathStyle style) {
  if (!path.empty() && IsSeparator(path.front(), style)) return true;
  return DriveLength(path, style) != 0;
}

std::string Join(std::string_view folder, std::string_view name, PathStyle style) {
  std::string result(folder);
  bool needsSeparator = !result.empty() && !IsSeparator(result.back(), style) &&
                        DriveLength(result, style) != result.size();
  if (needsSeparator) result += SeparatorOf(style);
  result += name;
  return result;
}

std::string AsEntryName(std::string_view relativePath, PathStyle style) {
  std::string name(relativePath);
  for (char& c : name) {
    if (IsSeparator(c, style)) c = '/';
  }
  return name;
}

std::string FileNameOf(std::string_view path, PathStyle style) {
  path.remove_prefix(DriveLength(path, style));
  size_t cut = LastSeparator(path, style);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string FolderOf(std::string_view path, PathStyle style) {
  size_t cut = LastSeparator(path, style);
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

std::string ExtensionOf(std::string_view path, PathStyle style) {
  std::string name = FileNameOf(path, style);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithoutTrailingSeparators(std::string_view path, PathStyle style) {
  size_t end = path.size();
  while (end > 1 && IsSeparator(path[end - 1], style)) --end;
  return std::string(path.substr(0, end));
}

PathParts SplitPath(std::string_view path, PathStyle style) {
  PathParts parts;
  size_t drive = DriveLength(path, style);
  parts.drive = std::string(path.substr(0, drive));
  path.remove_prefix(drive);
  size_t cut = LastSeparator(path, style);
  if (cut != std::string_view::npos) {
    parts.folder = std::string(path.substr(0, cut + 1));
    path.remove_prefix(cut + 1);
  }
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    parts.extension = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  parts.baseName = std::string(path);
  return parts;
}

}  // namespace HostPath
