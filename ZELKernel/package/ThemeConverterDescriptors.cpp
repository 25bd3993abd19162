// The converter step that gives each content file its final name and writes the resource
// descriptors and the theme descriptor.
#include "kernel/ThemeConverter.h"
#include "package/ContentDescriptor.h"
#include "package/DescriptorTables.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "script/OutputTheme.h"
#include "theme/ThemeResource.h"

namespace {

void AddResourceElements(CContentDescriptor& descriptor, const ResourceDescriptorValues& values,
                         const std::string& networkUrl) {
  CDescriptorElement* top = descriptor.AddChild("content-descriptor", "");
  CDescriptorElement* data = top->AddChild("content-data", "");
  data->AddChild("content-uri", values.uri);
  data->AddChild("content-name", values.displayName);
  data->AddChild("content-mime-type", values.mimeType);
  data->AddChild("content-storage-mime-type", values.mimeType);
  CDescriptorElement* attributes = top->AddChild("content-attributes", "");
  attributes->AddChild("content-categories", values.categories);
  attributes->AddChild("content-preferred-url", values.contentFileName);
  attributes->AddChild("content-network-url", networkUrl);
  attributes->AddChild("content-related-uris", values.relatedThemeUri);
  if (!values.usageWord.empty()) attributes->AddChild("content-usage", values.usageWord);
  attributes->AddChild("content-browsable", "false");
}

}  // namespace

bool CThemeConverter::WriteContentDescriptors() {
  if (!m_outputTheme) return Fail(Failure::PointerToResourceIsNull);
  for (int32_t index = 0; index < m_outputTheme->m_resourceCount; ++index) {
    const CThemeResource* resource = m_outputTheme->GetResource(index);
    if (resource == nullptr) return Fail(Failure::PointerToResourceIsNull);
    if (!GetsDescriptor(resource->GetKind())) continue;
    if (!WriteResourceDescriptor(*resource)) return false;
  }
  return WriteThemeDescriptor();
}

bool CThemeConverter::WriteResourceDescriptor(const CThemeResource& resource) {
  const COutputTheme& theme = *m_outputTheme;
  ResourceDescriptorValues values =
      DescribeResource(resource.GetKind(), resource.GetPath(), theme.GetThemeKind(),
                       theme.GetTitle(), theme.GetFileBaseName());
  // The compiled skin is not staged; it stays in the theme folder under its own name. Any
  // other file that does not reach its final name would leave a package whose descriptor
  // names a file it lacks.
  bool copied = CopyResourceFile(resource, values.uri, values.extension);
  if (!copied && resource.GetKind() != CompiledSkin) return Fail(Failure::ResourceNotCopied);
  CContentDescriptor descriptor(values.uri, "");
  if (!values.uri.empty()) m_outputTheme->AppendRelatedUri(values.uri);
  AddResourceElements(descriptor, values, theme.GetUrl());
  if (!descriptor.WriteFile(theme.GetFolder())) return Fail(Failure::ResourceCdfNotCreated);
  return true;
}

bool CThemeConverter::CopyResourceFile(const CThemeResource& resource, const std::string& uri,
                                       const std::string& extension) {
  std::string source = HostPath::Join(m_workTree.StagingFolder(), resource.GetFileName());
  // A name the package leaves out would be lost, and it may be a tool's: a content file never
  // takes the place of the compiler, its companion or the theme script.
  if (!CQThemeCreator::PacksName(uri + extension)) return false;
  std::string destination = HostPath::Join(m_workTree.QTheme(), uri + extension);
  return FileSystem::CopyWithinTree(source, destination);
}

bool CThemeConverter::WriteThemeDescriptor() {
  COutputTheme& theme = *m_outputTheme;
  ThemeDescriptorValues values =
      ThemeValuesOfThemeKind(theme.GetThemeKind(), theme.GetFileBaseName());
  CContentDescriptor descriptor(theme.GetPackageName(), "");
  CDescriptorElement* top = descriptor.AddChild("content-descriptor", "");
  CDescriptorElement* data = top->AddChild("content-data", "");
  data->AddChild("content-uri", values.themeUri);
  data->AddChild("content-name", theme.GetTitle());
  data->AddChild("content-mime-type", kThemeMimeType);
  data->AddChild("content-storage-mime-type", kThemeMimeType);
  CDescriptorElement* attributes = top->AddChild("content-attributes", "");
  attributes->AddChild("content-categories", values.categories);
  attributes->AddChild("content-network-url", theme.GetUrl());
  theme.MoveSkinUriFirst();
  attributes->AddChild("content-related-uris", theme.GetRelatedUris());
  attributes->AddChild("content-browsable", values.browsable);
  if (!descriptor.WriteFile(theme.GetFolder())) return Fail(Failure::ThemeCdfNotCreated);
  return true;
}
