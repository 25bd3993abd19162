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
  if (folder.empty()) return false;
  // Decided on the real folders: a link or another spelling of either path must not hide
  // that emptying the folder would delete the package. When that cannot be told, nothing is
  // emptied.
  bool holdsPackage = FileSystem::LiesWithin(packagePath, folder).value_or(true);
  if (holdsPackage) return FileSystem::CreateFolderPath(folder);
  // An empty private folder is what emptying gives: it is kept as it is, which spares removing
  // a folder and making it again (on ext4, the release and allocation of a disk block).
  if (FileSystem::IsPrivateFolder(folder)) {
    std::optional<std::vector<FileSystem::FolderEntry>> entries = FileSystem::ListFolder(folder);
    if (entries && entries->empty()) return true;
  }
  FileSystem::RemoveTree(folder);
  return FileSystem::CreatePrivateFolder(folder);
}

bool SetEntryFileTime(const std::string& filePath, uint32_t dosDateTime) {
  return FileSystem::SetLastWriteTimeFromDos(filePath, dosDateTime);
}

std::optional<int64_t> EntryFileTime(uint32_t dosDateTime) {
  return FileSystem::SecondsFromDos(dosDateTime);
}

}  // namespace ExtractPaths
