// Folder creation and file times for entries written out of an archive.
#include "input/ExtractPaths.h"

#include "platform/FileSystem.h"
#include "platform/PathRules.h"

namespace ExtractPaths {
namespace {

// Entry names arrive with their '\' already turned into the separator, so only the separator
// splits here: a folder of the work path may hold a '\' in its name.
constexpr char kSeparator = PathRules::kSeparator;

// "a/b/" names the same folder as "a/b"; the root keeps its one separator.
std::string WithoutTrailingSeparators(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == kSeparator) --end;
  return path.substr(0, end);
}

// The folder part before the last separator; the root for "/x"; empty without a separator.
std::string ParentOf(const std::string& path) {
  size_t cut = path.rfind(kSeparator);
  if (cut == std::string::npos) return std::string();
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

}  // namespace

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) return false;
  std::string folder = WithoutTrailingSeparators(path);
  // IsFolder does not follow links: a link in the way is "not a folder", so nothing is ever
  // written through one.
  if (FileSystem::Exists(folder)) return FileSystem::IsFolder(folder);
  std::string parent = ParentOf(folder);
  if (parent.empty()) return true;
  if (!CreateFolderPath(parent)) return false;
  return FileSystem::CreateFolder(folder) || FileSystem::IsFolder(folder);
}

bool CreateParentFolder(const std::string& filePath) {
  std::string parent = ParentOf(filePath);
  if (parent.empty()) return false;
  return CreateFolderPath(parent);
}

bool ResetTargetFolder(const std::string& folder, const std::string& packagePath) {
  auto fullFolder = FileSystem::FullPath(folder);
  auto fullPackage = FileSystem::FullPath(packagePath);
  if (!fullFolder) return false;
  bool holdsPackage = fullPackage && fullPackage->rfind(PathRules::Join(*fullFolder, ""), 0) == 0;
  if (holdsPackage) return CreateFolderPath(folder);
  FileSystem::RemoveTree(folder);
  return FileSystem::CreatePrivateFolder(folder);
}

bool SetEntryFileTime(const std::string& filePath, uint32_t dosDateTime) {
  return FileSystem::SetLastWriteTimeFromDos(filePath, dosDateTime);
}

}  // namespace ExtractPaths
