// The converter's resource step: classifying input resources and copying them into the output.
#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "script/OutputTheme.h"
#include "theme/ThemeResource.h"

ResourceKindEnum CThemeConverter::ClassifyResource(const CThemeResource& resource) const {
  std::string key = resource.GetKey();
  if (std::optional<ResourceKindEnum> fixed = FixedResourceKind(key)) return *fixed;
  return CountConvTags(key) > 0 ? SkinImage : Unconverted;
}

bool CThemeConverter::CopyResources() {
  if (!m_inputTheme || !m_outputTheme) return Fail(Failure::PointerToResourceIsNull);
  const int32_t count = m_inputTheme->m_resourceCount;
  for (int32_t i = 0; i < count; ++i) {
    const CThemeResource* resource = m_inputTheme->GetResource(i);
    if (resource == nullptr) return Fail(Failure::PointerToResourceIsNull);
    ResourceKindEnum kind = ClassifyResource(*resource);
    if (kind == SkinColors || kind == Unconverted) continue;
    std::string folder =
        kind == SkinImage ? m_workTree.SkinImageFolder() : m_workTree.StagingFolder();
    std::string destination = HostPath::Join(folder, resource->GetFileName());
    if (!FileSystem::CopyFile(resource->GetPath(), destination))
      return Fail(Failure::ResourceNotCopied);
    m_outputTheme->AddResource(destination)->SetKind(kind);
  }
  return true;
}
