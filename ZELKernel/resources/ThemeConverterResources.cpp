// The converter's resource step: classifying input resources and copying them into the output,
// as the resource plan decides.
#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "resources/ResourcePlan.h"
#include "script/OutputTheme.h"
#include "theme/ThemeResource.h"

// Copies the input theme's resources into the work tree and registers the copies with the output
// theme. Folder, staged name and kind are not chosen here but come from ResourcePlan, steered by
// m_convTags. The name list and the copy step build the same plan from the same input, so they
// agree on names. Without an input theme the name list is empty, while copying fails.
ResourceKindEnum CThemeConverter::ClassifyResource(const CThemeResource& resource) const {
  return ResourcePlan::KindOfKey(resource.GetKey(), m_convTags);
}

std::vector<std::string> CThemeConverter::StagedFileNames() const {
  std::vector<std::string> names;
  if (!m_inputTheme) return names;
  for (ResourcePlan::PlannedResource& planned :
       ResourcePlan::Plan(ResourcePlan::InputResourcesOf(*m_inputTheme), m_convTags))
    names.push_back(std::move(planned.stagedName));
  return names;
}

bool CThemeConverter::CopyResources() {
  if (!m_inputTheme || !m_outputTheme) return Fail(Failure::PointerToResourceIsNull);
  const int32_t count = m_inputTheme->m_resourceCount;
  const std::vector<ResourcePlan::PlannedResource> plan =
      ResourcePlan::Plan(ResourcePlan::InputResourcesOf(*m_inputTheme), m_convTags);
  for (int32_t i = 0; i < count; ++i) {
    const CThemeResource* resource = m_inputTheme->GetResource(i);
    if (resource == nullptr) return Fail(Failure::PointerToResourceIsNull);
    // Entry i must describe resource i: the plan has to keep the input order and hold at least
    // count entries.
    const ResourcePlan::PlannedResource& planned = plan[i];
    // No folder means that the plan leaves this resource out, which is not a failure.
    if (!planned.folder) continue;
    std::string destination =
        HostPath::Join(ResourcePlan::PathIn(m_workTree, *planned.folder), planned.stagedName);
    if (!FileSystem::CopyWithinTree(resource->GetPath(), destination))
      return Fail(Failure::ResourceNotCopied);
    m_outputTheme->AddResource(destination)->SetKind(planned.kind);
  }
  return true;
}
