// The converter's resource step: classifying input resources and copying them into the output.
#include <map>
#include <set>

#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "script/OutputTheme.h"
#include "theme/ThemeResource.h"

ResourceKindEnum CThemeConverter::ClassifyResource(const CThemeResource& resource) const {
  std::string key = resource.GetKey();
  if (std::optional<ResourceKindEnum> fixed = FixedResourceKind(key)) return *fixed;
  return CountConvTags(key) > 0 ? SkinImage : Unconverted;
}

namespace {

bool IsStaged(ResourceKindEnum kind) { return kind != SkinColors && kind != Unconverted; }

// Skin images are staged in one folder, every other copied file in the other.
bool StagedAsImage(ResourceKindEnum kind) { return kind == SkinImage; }

// The name with "-2", "-3", ... before its extension, the first one not taken yet. Names are
// compared without regard to ASCII case, as they would be on a case-insensitive file system.
std::string FreeName(const std::string& name, const std::set<std::string>& taken) {
  if (taken.count(TextCodec::AsciiLower(name)) == 0) return name;
  std::string extension = HostPath::ExtensionOf(name);
  std::string stem = name.substr(0, name.size() - extension.size());
  for (int n = 2;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + extension;
    if (taken.count(TextCodec::AsciiLower(candidate)) == 0) return candidate;
  }
}

}  // namespace

std::vector<std::string> CThemeConverter::StagedFileNames() const {
  std::vector<std::string> names;
  if (!m_inputTheme) return names;
  // Per staging folder: the names given so far, and the name given to each source file.
  std::set<std::string> taken[2];
  std::map<std::string, std::string> given[2];
  for (int32_t i = 0; i < m_inputTheme->m_resourceCount; ++i) {
    const CThemeResource* resource = m_inputTheme->GetResource(i);
    ResourceKindEnum kind = resource ? ClassifyResource(*resource) : Unconverted;
    if (!IsStaged(kind)) {
      names.emplace_back();
      continue;
    }
    int folder = StagedAsImage(kind) ? 1 : 0;
    // The same file named twice is staged once; two files of one name in different folders
    // of the package each keep their own bytes.
    auto [at, isNew] = given[folder].try_emplace(resource->GetPath());
    if (isNew) {
      at->second = FreeName(resource->GetFileName(), taken[folder]);
      taken[folder].insert(TextCodec::AsciiLower(at->second));
    }
    names.push_back(at->second);
  }
  return names;
}

bool CThemeConverter::CopyResources() {
  if (!m_inputTheme || !m_outputTheme) return Fail(Failure::PointerToResourceIsNull);
  const int32_t count = m_inputTheme->m_resourceCount;
  const std::vector<std::string> stagedNames = StagedFileNames();
  for (int32_t i = 0; i < count; ++i) {
    const CThemeResource* resource = m_inputTheme->GetResource(i);
    if (resource == nullptr) return Fail(Failure::PointerToResourceIsNull);
    ResourceKindEnum kind = ClassifyResource(*resource);
    if (!IsStaged(kind)) continue;
    std::string folder =
        StagedAsImage(kind) ? m_workTree.SkinImageFolder() : m_workTree.StagingFolder();
    std::string destination = HostPath::Join(folder, stagedNames[i]);
    if (!FileSystem::CopyWithinTree(resource->GetPath(), destination))
      return Fail(Failure::ResourceNotCopied);
    m_outputTheme->AddResource(destination)->SetKind(kind);
  }
  return true;
}
