// Pure path rules shared by every subsystem; no operating-system call is made here.
#include "platform/PathRules.h"

namespace PathRules {

// Handles paths in which both '/' and '\' separate, whatever the platform, and writes kSeparator
// where it adds or replaces one. IsSeparator and LastSeparator settle what separates, and the
// other path functions build on them, working on the text alone.
std::string Child(std::string_view name) {
  std::string result(1, kSeparator);
  result += name;
  return result;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Join(std::string_view folder, std::string_view name) {
  std::string result(folder);
  // An empty folder takes no separator, as one would turn a relative name into an absolute one.
  if (!result.empty() && !IsSeparator(result.back())) result += kSeparator;
  result += name;
  return result;
}

std::string NormalizeSeparators(std::string_view path) {
  std::string result(path);
  for (char& c : result) {
    if (IsSeparator(c)) c = kSeparator;
  }
  return result;
}

bool HasDotDotComponent(std::string_view path) {
  size_t start = 0;
  // Only whole components count: "a/.." is looked at as "a" and "..", and gives true, while "a..b"
  // is one component and gives false.
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool IsAbsoluteName(std::string_view path) {
  if (!path.empty() && IsSeparator(path.front())) return true;
  // A colon at any place counts, not just after a drive letter, so "ab:c" is absolute too.
  return path.find(':') != std::string_view::npos;
}

static size_t LastSeparator(std::string_view path) { return path.find_last_of("/\\"); }

std::string FileNameOf(std::string_view path) {
  size_t cut = LastSeparator(path);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string FolderOf(std::string_view path) {
  size_t cut = LastSeparator(path);
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

std::string ExtensionOf(std::string_view path) {
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string AsciiLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Other bytes stay as they are, whatever the locale, so UTF-8 sequences remain intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                  ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (hasDrive) {
    parts.drive = std::string(path.substr(0, 2));
    path.remove_prefix(2);
  }
  size_t cut = LastSeparator(path);
  if (cut != std::string_view::npos) {
    parts.folder = std::string(path.substr(0, cut + 1));
    path.remove_prefix(cut + 1);
  }
  // The folder is already cut off, so a dot in it cannot start the extension.
  size_t dot = path.rfind('.');
  if (dot != std::string_view::npos) {
    parts.extension = std::string(path.substr(dot));
    path = path.substr(0, dot);
  }
  parts.baseName = std::string(path);
  return parts;
}

}  // namespace PathRules
