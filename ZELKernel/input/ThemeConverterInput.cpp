// The converter's input step: unpacking the input package and reading the input theme.
#include <memory>

#include "input/ArchiveExtractor.h"
#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"

namespace {

// Files of an earlier run must not stand in for files the new package lacks (an older
// "config.spc", a resource it no longer ships). The folder is emptied only while this
// converter holds the work-tree lock, so that no other run's files are touched.
bool EmptyInputFolder(const std::string& folder, bool workTreeIsOurs) {
  if (folder.empty()) return false;
  if (!workTreeIsOurs) return true;
  FileSystem::RemoveTree(folder);
  return FileSystem::CreatePrivateFolder(folder);
}

}  // namespace

int CThemeConverter::SetInputPackage(const std::string& path) {
  m_inputPackagePath = path;
  if (!UnzipInputPackage()) return 0;
  m_inputTheme = std::make_unique<CInputTheme>();
  m_inputTheme->Clear();
  m_inputTheme->SetFolder(m_nThemeFolder);
  if (m_inputTheme->Read()) return 1;
  m_error.id = m_inputTheme->m_error.id;
  m_error.text = m_inputTheme->GetErrorText();
  m_inputTheme.reset();
  return 0;
}

bool CThemeConverter::UnzipInputPackage() {
  bool unpacked = EmptyInputFolder(m_nThemeFolder, m_workLock.IsHeld()) &&
                  CArchiveExtractor(m_inputPackagePath).ExtractAll(m_nThemeFolder);
  if (!unpacked) m_error.Set(ErrorNdtNotUnzipped, MessageKey::NdtNotUnzipped);
  return unpacked;
}
