// The choice of the temporary base, over the environment and the file system of this platform.
#include "platform/TempBase.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace TempBase {

TempBaseChoice Find() {
  return Find(Environment::TempFolderVariables(), Environment::FallbackTempFolder());
}

TempBaseChoice Find(const std::vector<std::string>& variables, const std::string& fallback) {
  for (const std::string& variable : variables) {
    if (std::optional<std::string> value = Environment::Get(variable)) return {*value, true};
  }
  if (!FileSystem::Exists(fallback)) {
    FileSystem::CreateFolderPath(HostPath::FolderOf(fallback));
    FileSystem::CreatePrivateFolder(fallback);
  }
  // Decided after the creation, so that a folder someone else made first in between is refused.
  return {fallback, FileSystem::IsPrivateFolder(fallback)};
}

}  // namespace TempBase
