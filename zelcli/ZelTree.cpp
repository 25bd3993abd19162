// Finds the runnable tree beside the zel program.
#include "ZelTree.h"

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "theme/WorkTree.h"

// Gives the places in the order Locate tries them, so an installed library folder wins over a
// build's dist when both hold a program. The list is built once and lives until the program ends,
// which keeps the returned reference valid.
const std::vector<std::string>& CZelTree::Candidates() {
  static const std::vector<std::string> candidates{"../lib/zel", "../dist"};
  return candidates;
}

std::optional<CZelTree> CZelTree::Locate(const std::string& programFolder) {
  for (const std::string& candidate : Candidates()) {
    std::optional<std::string> folder =
        FileSystem::FullPath(HostPath::Join(programFolder, candidate));
    // A folder alone does not count: without the program as a regular file in it, the search goes
    // on to the next candidate, so an empty ../lib/zel does not hide ../dist.
    if (folder && FileSystem::IsRegularFile(CZelTree(*folder).Program())) return CZelTree(*folder);
  }
  return std::nullopt;
}

std::optional<CZelTree> CZelTree::OfThisProgram() {
  std::optional<std::string> program = FileSystem::ExecutablePath();
  if (!program) return std::nullopt;
  return Locate(HostPath::FolderOf(*program));
}

std::string CZelTree::Program() const {
  return HostPath::Join(m_folder, "ZEL" + std::string(HostPath::kProgramSuffix));
}
std::string CZelTree::ConvTagFolder() const { return CWorkTree::ConvTagFolderIn(m_folder); }
std::string CZelTree::MessagesFile() const { return HostPath::Join(m_folder, "messages-en.json"); }
