// Folder creation and file times for entries written out of an archive.
#include "input/ExtractPaths.h"

#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace ExtractPaths {

bool CreateParentFolder(const std::string& filePath) {
  std::string parent = HostPath::FolderOf(filePath);
  if (parent.empty()) return false;
  return FileSystem::CreateFolderPath(parent);
}

bool ResetTargetFolder(const std::string& folder, const std::string& packagePath) {
  auto fullFolder = FileSystem::FullPath(folder);
  auto fullPackage = FileSystem::FullPath(packagePath);
  if (!fullFolder) return false;
  bool holdsPackage = fullPackage && fullPackage->rfind(HostPath::Join(*fullFolder, ""), 0) == 0;
  if (holdsPackage) return FileSystem::CreateFolderPath(folder);
  FileSystem::RemoveTree(folder);
  return FileSystem::CreatePrivateFolder(folder);
}

bool SetEntryFileTime(const std::string& filePath, uint32_t dosDateTime) {
  return FileSystem::SetLastWriteTimeFromDos(filePath, dosDateTime);
}

}  // namespace ExtractPaths
