// Finding the packages of a catalog and their outputs.
#include "CatalogPlan.h"

#include <algorithm>
#include <map>
#include <set>

#include "ConvertCommand.h"
#include "MessageTexts.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

namespace {

bool IsPackageName(const std::string& name) {
  return TextCodec::AsciiLower(HostPath::ExtensionOf(name)) == ".zip";
}

bool IsInside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         HostPath::IsSeparator(path[folder.size()]);
}

}  // namespace

bool CCatalogPlan::Make(const std::vector<std::string>& paths, const std::string& outputFolder) {
  m_jobs.clear();
  std::string output = FileSystem::FullPath(outputFolder).value_or(outputFolder);
  for (const std::string& path : paths) {
    std::string full = FileSystem::FullPath(path).value_or(path);
    if (FileSystem::IsFolder(full)) {
      AddFolder(full, output);
    } else if (FileSystem::Exists(full)) {
      AddPackage(full, output);
    } else {
      return Fail(ZelMessage::kInputNotFound, {path});
    }
  }
  if (m_jobs.empty()) return Fail(ZelMessage::kNoPackages, paths);
  return CheckOutputs();
}

void CCatalogPlan::AddFolder(const std::string& folder, const std::string& outputFolder) {
  if (folder == outputFolder || IsInside(folder, outputFolder)) return;
  std::vector<FileSystem::FolderEntry> entries =
      FileSystem::ListFolder(folder).value_or(std::vector<FileSystem::FolderEntry>{});
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const FileSystem::FolderEntry& entry : entries) {
    std::string path = HostPath::Join(folder, entry.name);
    if (entry.type == FileSystem::EntryType::Folder) AddFolder(path, outputFolder);
    if (entry.type == FileSystem::EntryType::File && IsPackageName(entry.name))
      AddPackage(path, outputFolder);
  }
}

void CCatalogPlan::AddPackage(const std::string& input, const std::string& outputFolder) {
  std::string name = HostPath::FileNameOf(CConvertCommand::DefaultOutput(input));
  m_jobs.push_back({input, HostPath::Join(outputFolder, name)});
}

bool CCatalogPlan::CheckOutputs() {
  // A package named twice (a file and the folder that holds it) is converted once.
  std::set<std::string> seen;
  std::erase_if(m_jobs, [&seen](const CatalogJob& job) { return !seen.insert(job.input).second; });

  std::map<std::string, std::vector<std::string>> byOutput;
  for (const CatalogJob& job : m_jobs)
    byOutput[TextCodec::AsciiLower(job.output)].push_back(job.input);
  for (const auto& [output, inputs] : byOutput)
    if (inputs.size() > 1) return Fail(ZelMessage::kOutputsClash, inputs);

  std::set<std::string> inputs;
  for (const CatalogJob& job : m_jobs) inputs.insert(TextCodec::AsciiLower(job.input));
  for (const CatalogJob& job : m_jobs)
    if (inputs.count(TextCodec::AsciiLower(job.output)))
      return Fail(ZelMessage::kOutputOverwritesInput, {job.input, job.output});
  return true;
}

bool CCatalogPlan::Fail(std::string_view key, std::vector<std::string> paths) {
  m_errorKey = std::string(key);
  m_errorPaths = std::move(paths);
  m_jobs.clear();
  return false;
}
