// Zips the files that lie directly in the output theme folder into the output package.
#include "package/QThemeCreator.h"

#include <vector>

#include "package/ArchiveWriter.h"
#include "package/ExtensionList.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "script/OutputTheme.h"

namespace {

// The theme script and the compiler's own files stay out of the package.
constexpr std::string_view kExcludedExtensions = "lua,exe";

std::string ComposePath(const std::string& folder, const std::string& name,
                        const std::string& extension) {
  std::string path = HostPath::Join(folder, name);
  if (!extension.empty() && extension.front() != '.') path += '.';
  return path + extension;
}

}  // namespace

CQThemeCreator::~CQThemeCreator() = default;

bool CQThemeCreator::MakePackage(COutputTheme& theme) {
  m_theme = &theme;
  m_packageName = theme.GetPackageName();
  if (!FileSystem::Exists(m_compilerPath)) {
    m_error.Set(ErrorCompilerOrPathInvalid, MessageKey::CompilerOrPathInvalid);
    return false;
  }
  if (!ZipThemeFolder()) return false;
  std::string packagePath = theme.GetPackageFolder() + m_packageName + theme.GetPackageExtension();
  if (!FileSystem::Exists(packagePath)) {
    m_error.Set(ErrorPackageNotCreated, MessageKey::PackageNotCreated);
    return false;
  }
  return true;
}

bool CQThemeCreator::ZipThemeFolder() {
  if (m_theme == nullptr) {
    m_error.Set(ErrorZipProblem, MessageKey::ZipProblem);
    return false;
  }
  std::string folder = m_theme->GetFolder();
  std::optional<std::vector<std::string>> files = PackedFiles(folder);
  // An unreadable folder would otherwise give an empty package that looks complete.
  if (!files) {
    m_error.Set(ErrorFileNotAddedToZip, MessageKey::FileNotAddedToZip);
    return false;
  }
  std::string packagePath =
      ComposePath(m_theme->GetPackageFolder(), m_packageName, m_theme->GetPackageExtension());
  CArchiveWriter writer;
  bool result = writer.Open(packagePath, folder, false);
  if (!result) m_error.Set(ErrorZipProblem, MessageKey::ZipProblem);
  for (const std::string& name : *files) {
    if (!result) break;
    result = writer.AddFile(name, false);
    if (!result) m_error.Set(ErrorFileNotAddedToZip, MessageKey::FileNotAddedToZip);
  }
  // Closed in every case, so that the entries written so far stay readable.
  if (!writer.Close()) {
    m_error.Set(ErrorZipClosingProblem, MessageKey::ZipArchiveClosingProblem);
    result = false;
  }
  return result;
}

std::optional<std::vector<std::string>> CQThemeCreator::PackedFiles(const std::string& folder) {
  auto entries = FileSystem::ListFolder(folder);
  if (!entries) return std::nullopt;
  std::vector<std::string> files;
  for (const auto& entry : *entries) {
    if (HasListedExtension(entry.name, kExcludedExtensions)) continue;
    // Folders, links and special files are never packed.
    if (entry.type != FileSystem::EntryType::File) continue;
    files.push_back(entry.name);
  }
  return files;
}
