// The services of FileSystem that are built from its others, the same on every platform.
#include "platform/FileSystem.h"

#include "platform/HostPath.h"

namespace FileSystem {

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) return false;
  // "a/b/" names the folder "a/b"; a trailing separator would also make a link at "a/b" count
  // as the folder it points to.
  std::string folder = HostPath::WithoutTrailingSeparators(path);
  // IsFolder does not follow links: a link in the way is "not a folder", so nothing is ever
  // created through one.
  if (Exists(folder)) return IsFolder(folder);
  std::string parent = HostPath::FolderOf(folder);
  if (!parent.empty() && !CreateFolderPath(parent)) return false;
  return CreateFolder(folder) || IsFolder(folder);
}

bool IsSameFile(const std::string& a, const std::string& b) {
  std::optional<FileIdentity> first = IdentityOf(a);
  std::optional<FileIdentity> second = IdentityOf(b);
  return first && second && *first == *second;
}

}  // namespace FileSystem
