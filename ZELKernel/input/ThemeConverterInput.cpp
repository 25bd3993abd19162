// The converter's input step: unpacking the input package and reading the input theme.
#include <memory>

#include "input/ArchiveExtractor.h"
#include "input/ExtractPaths.h"
#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"

namespace {

// Files of an earlier run must not stand in for files this package lacks (an older
// "config.spc", a resource it no longer ships). The folder is emptied only while this converter
// holds the work-tree lock, so that no other run's files are touched.
bool ClearEarlierUnpacking(const std::string& folder, const std::string& package,
                           bool workTreeIsOurs) {
  if (folder.empty() || !workTreeIsOurs) return true;
  return ExtractPaths::ResetTargetFolder(folder, package);
}

}  // namespace

int CThemeConverter::SetInputPackage(const std::string& path) {
  m_inputPackagePath = path;
  if (!UnzipInputPackage()) return 0;
  m_inputTheme = std::make_unique<CInputTheme>();
  m_inputTheme->Clear();
  m_inputTheme->SetFolder(m_workTree.NTheme());
  if (m_inputTheme->Read()) return 1;
  m_error = m_inputTheme->m_error;
  m_inputTheme.reset();
  return 0;
}

bool CThemeConverter::UnzipInputPackage() {
  const std::string& folder = m_workTree.NTheme();
  if (!ClearEarlierUnpacking(folder, m_inputPackagePath, m_workLock.IsHeld()))
    return Fail(Failure::NdtNotUnzipped);
  CArchiveExtractor extractor(m_inputPackagePath);
  if (extractor.ExtractAll(folder)) return true;
  return Fail(extractor.ExceedsUnpackedLimit() ? Failure::NdtTooLarge : Failure::NdtNotUnzipped);
}
