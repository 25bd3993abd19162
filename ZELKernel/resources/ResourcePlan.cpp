// The kinds, staging folders and staged names of a theme's input resources.
#include "resources/ResourcePlan.h"

#include <map>
#include <set>

#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "theme/Theme.h"
#include "theme/ThemeResource.h"
#include "theme/WorkTree.h"

namespace ResourcePlan {

namespace {

// The name with "-2", "-3", ... before its extension, the first one not taken yet; taken holds
// the names given so far in lower case.
std::string FreeName(const std::string& name, const std::set<std::string>& taken) {
  if (taken.count(TextCodec::AsciiLower(name)) == 0) return name;
  std::string extension = HostPath::ExtensionOf(name);
  std::string stem = name.substr(0, name.size() - extension.size());
  for (int n = 2;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + extension;
    if (taken.count(TextCodec::AsciiLower(candidate)) == 0) return candidate;
  }
}

// The names given in one staging folder so far, and the name given to each file there.
struct FolderNames {
  std::set<std::string> taken;
  std::map<std::string, std::string> byPath;

  const std::string& NameOf(const InputResource& resource) {
    auto [at, isNew] = byPath.try_emplace(resource.path);
    if (isNew) {
      at->second = FreeName(resource.fileName, taken);
      taken.insert(TextCodec::AsciiLower(at->second));
    }
    return at->second;
  }
};

}  // namespace

ResourceKindEnum KindOfKey(const std::string& key, const CConvTagTable& tags) {
  if (std::optional<ResourceKindEnum> fixed = FixedResourceKind(key)) return *fixed;
  return tags.CountTags(key) > 0 ? SkinImage : Unconverted;
}

bool IsStaged(ResourceKindEnum kind) { return kind != SkinColors && kind != Unconverted; }

std::optional<StagingFolder> StagingFolderOf(ResourceKindEnum kind) {
  if (!IsStaged(kind)) return std::nullopt;
  return kind == SkinImage ? StagingFolder::SkinImages : StagingFolder::ContentFiles;
}

std::string PathIn(const CWorkTree& tree, StagingFolder folder) {
  return folder == StagingFolder::SkinImages ? tree.SkinImageFolder() : tree.StagingFolder();
}

std::vector<InputResource> InputResourcesOf(const CTheme& theme) {
  std::vector<InputResource> resources;
  for (int32_t i = 0; i < theme.m_resourceCount; ++i) {
    // Never missing below the count; an empty key would stand in, which no tag file holds.
    const CThemeResource* resource = theme.GetResource(i);
    if (resource == nullptr)
      resources.emplace_back();
    else
      resources.push_back({resource->GetKey(), resource->GetPath(), resource->GetFileName()});
  }
  return resources;
}

std::vector<PlannedResource> Plan(const std::vector<InputResource>& resources,
                                  const CConvTagTable& tags) {
  FolderNames skinImages;
  FolderNames contentFiles;
  std::vector<PlannedResource> plan;
  plan.reserve(resources.size());
  for (const InputResource& resource : resources) {
    ResourceKindEnum kind = KindOfKey(resource.key, tags);
    std::optional<StagingFolder> folder = StagingFolderOf(kind);
    std::string name;
    if (folder) {
      FolderNames& names = *folder == StagingFolder::SkinImages ? skinImages : contentFiles;
      name = names.NameOf(resource);
    }
    plan.push_back({kind, folder, std::move(name)});
  }
  return plan;
}

}  // namespace ResourcePlan
