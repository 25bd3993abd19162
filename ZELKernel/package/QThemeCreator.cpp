// Zips the files that lie directly in the output theme folder into the output package.
#include "package/QThemeCreator.h"

#include <vector>

#include "package/ArchiveWriter.h"
#include "package/ExtensionList.h"
#include "package/SourceDateEpoch.h"
#include "platform/FileSystem.h"
#include "script/OutputTheme.h"

namespace {

// The theme script and the compiler's own files stay out of the package.
constexpr std::string_view kExcludedExtensions = "lua,exe";

}  // namespace

CQThemeCreator::~CQThemeCreator() = default;

bool CQThemeCreator::Fail(Failure failure) {
  m_error.Set(failure);
  return false;
}

bool CQThemeCreator::MakePackage(COutputTheme& theme) {
  m_theme = &theme;
  m_packagePath = theme.GetPackagePath();
  if (!FileSystem::Exists(m_compilerPath)) return Fail(Failure::CompilerOrPathInvalid);
  if (!ZipThemeFolder()) return false;
  // The package is looked for where it was written: one path, never composed twice.
  if (!FileSystem::Exists(m_packagePath)) return Fail(Failure::PackageNotCreated);
  return true;
}

bool CQThemeCreator::ZipThemeFolder() {
  if (m_theme == nullptr) return Fail(Failure::ZipProblem);
  std::string folder = m_theme->GetFolder();
  std::optional<std::vector<std::string>> files = PackedFiles(folder);
  // An unreadable folder would otherwise give an empty package that looks complete.
  if (!files) return Fail(Failure::FileNotAddedToZip);
  CArchiveWriter writer;
  // Files made during the run carry the time the caller fixed, so that one input gives the same
  // package bytes on every run; files taken from the input are older and keep their times.
  writer.ClampTimesTo(SourceDateEpoch::FromEnvironment());
  // A failure to open or to add is recorded and the step goes on to close the archive in every
  // case, so that the entries written so far stay readable; a failure to close replaces it.
  bool result = writer.Open(m_packagePath, folder, false) || Fail(Failure::ZipProblem);
  for (const std::string& name : *files) {
    if (!result) break;
    result = writer.AddFile(name, false) || Fail(Failure::FileNotAddedToZip);
  }
  if (!writer.Close()) result = Fail(Failure::ZipClosingProblem);
  return result;
}

bool CQThemeCreator::PacksName(const std::string& name) {
  return !HasListedExtension(name, kExcludedExtensions);
}

std::optional<std::vector<std::string>> CQThemeCreator::PackedFiles(const std::string& folder) {
  auto entries = FileSystem::ListFolder(folder);
  if (!entries) return std::nullopt;
  std::vector<std::string> files;
  for (const auto& entry : *entries) {
    if (!PacksName(entry.name)) continue;
    // Folders, links and special files are never packed.
    if (entry.type != FileSystem::EntryType::File) continue;
    files.push_back(entry.name);
  }
  return files;
}
