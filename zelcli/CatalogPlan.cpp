// Finding the packages of a catalog and their outputs.
#include "CatalogPlan.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "ConvertCommand.h"
#include "FileDigest.h"
#include "MessageTexts.h"
#include "ThemeFolder.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

namespace {

// A folder the user names, as the system resolves it: a link to a folder is that folder.
std::string RealFolder(const std::string& path) {
  return FileSystem::RealPath(path, FileSystem::LastName::Followed).value_or(path);
}

// The extension is lowered before the comparison, so "a.ZIP" counts as a package, while a file
// named just "zip" has no extension and does not.
bool IsPackageName(const std::string& name) {
  return TextCodec::AsciiLower(HostPath::ExtensionOf(name)) == ".zip";
}

// Paths whose ASCII letters differ only in case, which a Windows folder takes for one name, get
// one digest and compare equal.
uint64_t LooseDigest(const std::string& path) {
  return FileDigest::OfText(TextCodec::AsciiLower(path));
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return TextCodec::AsciiLower(a) == TextCodec::AsciiLower(b);
}

// A digest of a text of each package and its position, sorted: texts that are equal lie side
// by side, among the few others that happen to share their digest.
using DigestOrder = std::vector<std::pair<uint64_t, uint32_t>>;

DigestOrder SortedByDigest(size_t count, const std::function<uint64_t(size_t)>& digestOf) {
  DigestOrder order(count);
  for (size_t i = 0; i < count; ++i) order[i] = {digestOf(i), static_cast<uint32_t>(i)};
  std::sort(order.begin(), order.end());
  return order;
}

// Calls visit with the positions of each run of equal digests longer than one, in order.
void ForEachSharedDigest(const DigestOrder& order,
                         const std::function<void(const std::vector<uint32_t>&)>& visit) {
  std::vector<uint32_t> run;
  for (size_t k = 0; k < order.size();) {
    size_t end = k;
    run.clear();
    for (; end < order.size() && order[end].first == order[k].first; ++end)
      run.push_back(order[end].second);
    if (run.size() > 1) visit(run);
    k = end;
  }
}

}  // namespace

bool CCatalogPlan::Make(const std::vector<std::string>& paths, const std::string& outputFolder) {
  m_folders.clear();
  m_names.clear();
  m_packages.clear();
  m_outputFolder = outputFolder.empty() ? "" : RealFolder(outputFolder);
  for (const std::string& path : paths) {
    std::string folder = RealFolder(path);
    std::string file = FileSystem::RealPath(path, FileSystem::LastName::Kept).value_or(path);
    if (CThemeFolder::IsTheme(folder)) {
      Add(kGivenFile, folder);
    } else if (FileSystem::IsFolder(folder)) {
      AddFolder(folder);
    } else if (FileSystem::Exists(file)) {
      Add(kGivenFile, file);
    } else {
      return Fail(ZelMessage::kInputNotFound, {path});
    }
  }
  if (m_packages.empty()) return Fail(ZelMessage::kNoPackages, paths);
  DropRepeatedInputs();
  // Without an output folder the packages are only read, and no output can clash.
  return m_outputFolder.empty() || CheckOutputs();
}

CatalogJob CCatalogPlan::Job(size_t index) const { return {Input(index), Output(index)}; }

void CCatalogPlan::AddFolder(const std::string& folder) {
  if (!m_outputFolder.empty() && FileSystem::LiesWithin(folder, m_outputFolder).value_or(false))
    return;
  std::vector<FileSystem::FolderEntry> entries =
      FileSystem::ListFolder(folder).value_or(std::vector<FileSystem::FolderEntry>{});
  auto index = static_cast<uint32_t>(m_folders.size());
  m_folders.push_back(folder);
  for (const FileSystem::FolderEntry& entry : entries) {
    const std::string path = HostPath::Join(folder, entry.name);
    if (entry.type == FileSystem::EntryType::Folder && CThemeFolder::IsTheme(path)) {
      Add(index, entry.name);
      continue;
    }
    if (entry.type == FileSystem::EntryType::Folder) AddFolder(path);
    if (entry.type == FileSystem::EntryType::File && IsPackageName(entry.name))
      Add(index, entry.name);
  }
}

void CCatalogPlan::Add(uint32_t folder, std::string_view name) {
  m_packages.push_back({folder, static_cast<uint32_t>(m_names.size())});
  m_names.append(name);
  m_names.push_back('\0');
}

std::string CCatalogPlan::Input(size_t index) const {
  const Package& package = m_packages[index];
  std::string_view name(m_names.data() + package.name);
  return package.folder == kGivenFile ? std::string(name)
                                      : HostPath::Join(m_folders[package.folder], name);
}

std::string CCatalogPlan::Output(size_t index) const {
  return HostPath::Join(m_outputFolder,
                        HostPath::FileNameOf(CConvertCommand::DefaultOutput(Input(index))));
}

// A package named twice (a file and the folder that holds it) is converted once, where it
// first came. The paths are told apart by their digests and compared only where two digests
// are equal.
void CCatalogPlan::DropRepeatedInputs() {
  std::vector<bool> repeated(m_packages.size());
  ForEachSharedDigest(
      SortedByDigest(Count(), [this](size_t i) { return FileDigest::OfText(Input(i)); }),
      [&](const std::vector<uint32_t>& run) {
        for (size_t a = 1; a < run.size(); ++a)
          for (size_t b = 0; b < a && !repeated[run[a]]; ++b)
            repeated[run[a]] = !repeated[run[b]] && Input(run[a]) == Input(run[b]);
      });
  size_t kept = 0;
  for (size_t i = 0; i < m_packages.size(); ++i)
    if (!repeated[i]) m_packages[kept++] = m_packages[i];
  m_packages.resize(kept);
}

bool CCatalogPlan::CheckOutputs() {
  if (!CheckOutputFolderIsNoInput()) return false;
  std::vector<std::string> clash;
  ForEachSharedDigest(
      SortedByDigest(Count(), [this](size_t i) { return LooseDigest(Output(i)); }),
      [&](const std::vector<uint32_t>& run) {
        for (size_t a = 0; a < run.size() && clash.empty(); ++a) {
          std::vector<std::string> inputs;
          for (uint32_t b : run)
            if (EqualIgnoringCase(Output(run[a]), Output(b))) inputs.push_back(Input(b));
          if (inputs.size() > 1) clash = std::move(inputs);
        }
      });
  if (!clash.empty()) return Fail(ZelMessage::kOutputsClash, std::move(clash));

  DigestOrder inputs =
      SortedByDigest(Count(), [this](size_t i) { return LooseDigest(Input(i)); });
  for (size_t i = 0; i < Count(); ++i) {
    std::string output = Output(i);
    uint64_t digest = LooseDigest(output);
    for (auto at = std::lower_bound(inputs.begin(), inputs.end(), std::make_pair(digest, 0u));
         at != inputs.end() && at->first == digest; ++at)
      if (EqualIgnoringCase(Input(at->second), output))
        return Fail(ZelMessage::kOutputOverwritesInput, {Input(i), output});
  }
  return CheckOutputsAreNoInputs();
}

// Writing into a theme folder that is a package of the plan would change it. Only a theme folder
// that holds the output folder can be one, and those are few: the packages are looked at only
// when one of the folders above the output folder is a theme.
bool CCatalogPlan::CheckOutputFolderIsNoInput() {
  bool inTheme = false;
  for (std::string at = m_outputFolder; !at.empty() && !inTheme;) {
    inTheme = CThemeFolder::IsTheme(at);
    std::string up = HostPath::FolderOf(at);
    if (up == at) break;
    at = std::move(up);
  }
  if (!inTheme) return true;
  for (size_t i = 0; i < Count(); ++i)
    if (WouldChangeInput(Input(i), Output(i)))
      return Fail(ZelMessage::kOutputOverwritesInput, {Input(i), Output(i)});
  return true;
}

// An output that is there already may be another name of a package: a link to it, a hard
// link, or the package itself reached through a linked folder. The files are compared by the
// system's identity of them, each looked up once.
bool CCatalogPlan::CheckOutputsAreNoInputs() {
  std::map<FileSystem::FileIdentity, size_t> outputs;
  for (size_t i = 0; i < Count(); ++i)
    if (std::optional<FileSystem::FileIdentity> identity = FileSystem::IdentityOf(Output(i)))
      outputs.emplace(*identity, i);
  if (outputs.empty()) return true;
  for (size_t i = 0; i < Count(); ++i) {
    std::optional<FileSystem::FileIdentity> identity = FileSystem::IdentityOf(Input(i));
    auto found = identity ? outputs.find(*identity) : outputs.end();
    if (found == outputs.end()) continue;
    // The package whose output it is, the output, and the package it is another name of.
    std::vector<std::string> about = {Input(found->second), Output(found->second)};
    if (Input(i) != about.back()) about.push_back(Input(i));
    return Fail(ZelMessage::kOutputOverwritesInput, std::move(about));
  }
  return true;
}

bool CCatalogPlan::Fail(std::string_view key, std::vector<std::string> paths) {
  m_errorKey = std::string(key);
  m_errorPaths = std::move(paths);
  m_folders.clear();
  m_names.clear();
  m_packages.clear();
  return false;
}
