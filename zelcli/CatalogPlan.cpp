// Finding the packages of a catalog and their outputs.
#include "CatalogPlan.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "ConvertCommand.h"
#include "MessageTexts.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

namespace {

// The extension is lowered before the comparison, so "a.ZIP" counts as a package, while a file
// named just "zip" has no extension and does not.
bool IsPackageName(const std::string& name) {
  return TextCodec::AsciiLower(HostPath::ExtensionOf(name)) == ".zip";
}

// The separator check keeps "/in/outer" from counting as inside "/in/out". The size check comes
// first, so the character after the prefix exists, and the folder itself is not inside itself.
bool IsInside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         HostPath::IsSeparator(path[folder.size()]);
}

// ASCII letters compared without their case, as a Windows folder compares names.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Must fold case just as EqualIgnoringCase does: CheckOutputs sorts with this and then expects
// equal names to be neighbours.
bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

// The jobs of an earlier call are dropped, but its error is not, so ErrorKey() and ErrorPaths()
// mean something only after this returned false.
bool CCatalogPlan::Make(const std::vector<std::string>& paths, const std::string& outputFolder) {
  m_jobs.clear();
  std::string output = FileSystem::FullPath(outputFolder).value_or(outputFolder);
  for (const std::string& path : paths) {
    // AddFolder and CheckOutputs compare paths as text, so inputs and the output folder need the
    // same absolute form. A path that cannot be resolved is used as given.
    std::string full = FileSystem::FullPath(path).value_or(path);
    if (FileSystem::IsFolder(full)) {
      AddFolder(full, output);
    } else if (FileSystem::Exists(full)) {
      AddPackage(full, output);
    } else {
      // The path is reported as the caller wrote it, not in its absolute form.
      return Fail(ZelMessage::kInputNotFound, {path});
    }
  }
  // Checked after all paths, so one folder without packages is no error while another path yields
  // some.
  if (m_jobs.empty()) return Fail(ZelMessage::kNoPackages, paths);
  return CheckOutputs();
}

void CCatalogPlan::AddFolder(const std::string& folder, const std::string& outputFolder) {
  // Keeps the results of an earlier run from becoming inputs. A package in the output folder that
  // is named directly does not pass here and is still taken.
  if (folder == outputFolder || IsInside(folder, outputFolder)) return;
  // A folder that cannot be listed adds no packages, like an empty one.
  std::vector<FileSystem::FolderEntry> entries =
      FileSystem::ListFolder(folder).value_or(std::vector<FileSystem::FolderEntry>{});
  // Makes the plan independent of the order the file system lists in. Files and folders share one
  // order, so the packages of "sub" come after "b.zip".
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const FileSystem::FolderEntry& entry : entries) {
    std::string path = HostPath::Join(folder, entry.name);
    if (entry.type == FileSystem::EntryType::Folder) AddFolder(path, outputFolder);
    // A link is neither type here, so it is passed over.
    if (entry.type == FileSystem::EntryType::File && IsPackageName(entry.name))
      AddPackage(path, outputFolder);
  }
}

// The sub-folder is not carried over: "in/sub/c.zip" becomes "c-qtheme.zip" right in the output
// folder. Equal names from different folders therefore meet, which CheckOutputs refuses.
void CCatalogPlan::AddPackage(const std::string& input, const std::string& outputFolder) {
  std::string name = HostPath::FileNameOf(CConvertCommand::DefaultOutput(input));
  m_jobs.push_back({input, HostPath::Join(outputFolder, name)});
}

// Repeats have to go first: a package named twice has the same output twice and would be refused
// as a clash.
bool CCatalogPlan::CheckOutputs() {
  // The checks sort positions into the plan rather than copies of its paths, so that a catalog
  // of many thousand packages needs little more memory than the plan itself.
  auto sorted = [this](auto less) {
    std::vector<size_t> order(m_jobs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Stable, so equal paths stay in plan order and the first of them is the one that is kept.
    std::stable_sort(order.begin(), order.end(), less);
    return order;
  };

  // A package named twice (a file and the folder that holds it) is converted once, where it
  // first came.
  std::vector<size_t> byInput =
      sorted([this](size_t a, size_t b) { return m_jobs[a].input < m_jobs[b].input; });
  // For inputs a, b, a the sorted positions are 0, 2, 1, and only position 2 is marked, as it
  // equals its neighbour 0.
  std::vector<bool> repeated(m_jobs.size());
  for (size_t k = 1; k < byInput.size(); ++k)
    repeated[byInput[k]] = m_jobs[byInput[k]].input == m_jobs[byInput[k - 1]].input;
  size_t kept = 0;
  for (size_t i = 0; i < m_jobs.size(); ++i) {
    if (repeated[i]) continue;
    // Jobs move down in place and keep their order. Positions sorted before this no longer fit the
    // plan, so the later checks sort anew.
    if (kept != i) m_jobs[kept] = std::move(m_jobs[i]);
    ++kept;
  }
  m_jobs.resize(kept);

  std::vector<size_t> byOutput = sorted(
      [this](size_t a, size_t b) { return LessIgnoringCase(m_jobs[a].output, m_jobs[b].output); });
  for (size_t k = 1; k < byOutput.size(); ++k) {
    if (!EqualIgnoringCase(m_jobs[byOutput[k]].output, m_jobs[byOutput[k - 1]].output)) continue;
    std::vector<std::string> inputs{m_jobs[byOutput[k - 1]].input};
    // Gathers the whole run of equal outputs, so three packages with one output are reported
    // together. Only the first such run is reported.
    for (; k < byOutput.size() &&
           EqualIgnoringCase(m_jobs[byOutput[k]].output, m_jobs[byOutput[k - 1]].output);
         ++k)
      inputs.push_back(m_jobs[byOutput[k]].input);
    return Fail(ZelMessage::kOutputsClash, std::move(inputs));
  }

  // The search below needs the order of LessIgnoringCase; the exact order used for repeats would
  // not do.
  std::vector<size_t> byLooseInput = sorted(
      [this](size_t a, size_t b) { return LessIgnoringCase(m_jobs[a].input, m_jobs[b].input); });
  for (const CatalogJob& job : m_jobs) {
    auto at = std::lower_bound(byLooseInput.begin(), byLooseInput.end(), job.output,
                               [this](size_t i, const std::string& output) {
                                 return LessIgnoringCase(m_jobs[i].input, output);
                               });
    // The search gives the first input not less than the output, which may be a different path, so
    // equality is still checked.
    if (at != byLooseInput.end() && EqualIgnoringCase(m_jobs[*at].input, job.output))
      return Fail(ZelMessage::kOutputOverwritesInput, {job.input, job.output});
  }
  return true;
}

// The paths come by value, so they outlive the clearing of the jobs they were copied from. The
// result is false in every case, so callers can return it directly.
bool CCatalogPlan::Fail(std::string_view key, std::vector<std::string> paths) {
  m_errorKey = std::string(key);
  m_errorPaths = std::move(paths);
  m_jobs.clear();
  return false;
}
