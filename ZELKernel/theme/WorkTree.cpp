// The layout of the work tree and of the data files beside the program.
#include "theme/WorkTree.h"

#include "platform/FileSystem.h"
#include "platform/HostPath.h"

using HostPath::Join;

// Derives the paths of the tree from one base by joining fixed names, without creating anything.
// The theme folders are built from m_root, so m_root must stay declared before them in the class.
// The static functions take the folder as an argument instead and need no tree; those for tag
// files turn a model into a file name and back under one shared rule.
CWorkTree::CWorkTree(std::string_view tempBase)
    : m_base(tempBase),
      m_root(Join(tempBase, "ZEL-Temp")),
      m_nTheme(Join(m_root, "NTheme")),
      m_qTheme(Join(m_root, "QTheme")) {}

std::optional<CWorkTree> CWorkTree::Absolute() const {
  std::optional<std::string> base = FileSystem::FullPath(m_base);
  if (!base) return std::nullopt;
  // Building a new tree from the resolved base makes the stored folders absolute too, not just
  // m_base.
  return CWorkTree(*base);
}

// Appended to the text, not joined: the lock file lies outside the root, so deleting the root
// folder leaves it in place.
std::string CWorkTree::LockFile() const { return m_root + ".lock"; }

std::string CWorkTree::CompilerLog() const { return Join(m_base, "ZEL_log.txt"); }

std::string CWorkTree::StagingFolder() const { return Join(m_qTheme, "temp"); }

std::string CWorkTree::ResFolder() const { return Join(m_qTheme, "res"); }

// The script's name of the folder, "/" separated, with the platform's separator.
std::string CWorkTree::SkinImageFolder() const {
  // Where the separator is a backslash, "res/images" becomes "res\images".
  std::string folder(kSkinImageFolder);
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

namespace {
constexpr std::string_view kTagFilePrefix = "convtag_";
constexpr std::string_view kTagFileSuffix = ".zel";
}  // namespace

std::string CWorkTree::ConvTagFolderIn(std::string_view folder) { return Join(folder, "convtags"); }

std::optional<std::string> CWorkTree::TagFileIn(std::string_view folder, std::string_view model) {
  std::optional<std::string> name = TagFileNameOf(model);
  if (!name) return std::nullopt;
  return Join(ConvTagFolderIn(folder), *name);
}

std::optional<std::string> CWorkTree::TagFileNameOf(std::string_view model) {
  // The length 4 is needed: without it the view would end before the NUL, and a model holding one
  // would pass.
  if (model.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
    return std::nullopt;
  std::string name(kTagFilePrefix);
  name += model;
  name += kTagFileSuffix;
  return name;
}

std::optional<std::string> CWorkTree::ModelOfTagFileName(std::string_view name) {
  // The prefix has 8 characters and the suffix 4, so the shortest name accepted is the 12 of
  // "convtag_.zel", which gives the empty model.
  if (name.size() < kTagFilePrefix.size() + kTagFileSuffix.size() ||
      !name.starts_with(kTagFilePrefix) || !name.ends_with(kTagFileSuffix))
    return std::nullopt;
  name.remove_prefix(kTagFilePrefix.size());
  name.remove_suffix(kTagFileSuffix.size());
  // A model that names no tag file is not the model of any file's name either.
  if (!TagFileNameOf(name)) return std::nullopt;
  return std::string(name);
}
