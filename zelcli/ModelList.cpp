// Lists the models of the tag files as the converter names tag files.
#include "ModelList.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "theme/WorkTree.h"

namespace ModelList {

std::optional<std::vector<std::string>> In(const std::string& convTagFolder) {
  auto entries = FileSystem::ListFolder(convTagFolder);
  if (!entries) return std::nullopt;
  std::vector<std::string> models;
  for (const FileSystem::FolderEntry& entry : *entries) {
    if (entry.type != FileSystem::EntryType::File) continue;
    std::optional<std::string> model = CWorkTree::ModelOfTagFileName(entry.name);
    // The empty model is no name a person can list or ask for.
    if (model && !model->empty()) models.push_back(std::move(*model));
  }
  std::sort(models.begin(), models.end());
  return models;
}

}  // namespace ModelList
