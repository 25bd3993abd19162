// The layout of the work tree and of the data files beside the program.
#include "theme/WorkTree.h"

#include "platform/FileSystem.h"
#include "platform/HostPath.h"

using HostPath::Join;

// Derives every path from one base by joining fixed names. The two theme folders are built from
// m_root, so m_root must stay declared before them in the class: members are initialized in
// declaration order.
CWorkTree::CWorkTree(std::string_view tempBase)
    : m_base(tempBase),
      m_root(Join(tempBase, "ZEL-Temp")),
      m_nTheme(Join(m_root, "NTheme")),
      m_qTheme(Join(m_root, "QTheme")) {}

// Builds a whole new tree from the resolved base, so the root and both theme folders move together
// and this tree stays as it is.
std::optional<CWorkTree> CWorkTree::Absolute() const {
  std::optional<std::string> base = FileSystem::FullPath(m_base);
  if (!base) return std::nullopt;
  return CWorkTree(*base);
}

// Appended rather than joined, which puts the file next to the root folder and not inside it.
std::string CWorkTree::LockFile() const { return m_root + ".lock"; }

std::string CWorkTree::CompilerLog() const { return Join(m_base, "ZEL_log.txt"); }

std::string CWorkTree::StagingFolder() const { return Join(m_qTheme, "temp"); }

std::string CWorkTree::ResFolder() const { return Join(m_qTheme, "res"); }

// The script's name of the folder, "/" separated, with the platform's separator.
std::string CWorkTree::SkinImageFolder() const {
  std::string folder(kSkinImageFolder);
  // With a backslash as separator, "res/images" becomes "res\images".
  for (char& c : folder) {
    if (c == '/') c = HostPath::kSeparator;
  }
  return Join(m_qTheme, folder);
}

std::string CWorkTree::ThemeScript() const { return Join(m_qTheme, "theme.lua"); }

std::string CWorkTree::CompiledSkin(std::string_view fileBaseName) const {
  return Join(m_qTheme, std::string(fileBaseName) + "-skin.bar");
}

std::string CWorkTree::Compiler() const { return CompilerIn(m_qTheme); }

std::string CWorkTree::CompilerIn(std::string_view folder) { return Join(folder, kCompilerName); }

std::string CWorkTree::CompanionIn(std::string_view folder) { return Join(folder, kCompanionName); }

// For "/tools" and "Heron_H350" this gives "/tools/convtags/convtag_Heron_H350.zel".
std::string CWorkTree::TagFileIn(std::string_view folder, std::string_view model) {
  return Join(Join(folder, "convtags"), "convtag_" + std::string(model) + ".zel");
}
