// Checks on the image paths of a theme script: text rules first, then what is on disk.
#include "ImagePathRules.h"

#include "platform/EntryName.h"
#include "platform/FileSystem.h"

namespace ImagePathRules {

std::string Problem(std::string_view path) {
  if (path.empty()) return "the image path is empty";
  if (path.find('\0') != std::string_view::npos) return "the image path holds a zero byte";
  if (EntryName::IsAbsolute(path)) return "the image path must be relative to the theme folder";
  if (EntryName::HasDotDotComponent(path)) return "the image path must not contain \"..\"";
  return std::string();
}

std::string OpenPath(std::string_view path) { return EntryName::Normalized(path); }

std::string FileProblem(std::string_view path) {
  std::string openPath = OpenPath(path);
  // A link anywhere on the way could lead out of the working folder.
  for (size_t cut = openPath.find('/'); cut != std::string::npos;
       cut = openPath.find('/', cut + 1)) {
    std::string prefix = openPath.substr(0, cut);
    if (!prefix.empty() && prefix != "." && FileSystem::IsSymbolicLink(prefix)) {
      return "the image path passes through a symbolic link";
    }
  }
  // A regular file (never a link) is the common case, told by one look at the file.
  if (FileSystem::IsRegularFile(openPath)) return std::string();
  if (FileSystem::IsSymbolicLink(openPath)) return "the image file is a symbolic link";
  if (!FileSystem::Exists(openPath)) return "the image file does not exist";
  return "the image path is not a regular file";
}

}  // namespace ImagePathRules
