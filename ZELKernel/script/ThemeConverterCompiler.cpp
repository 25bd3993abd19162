// The converter's compiler step: putting "themec.exe" and "themec.lua" in place and running it.
#include <optional>
#include <string>
#include <vector>

#include "kernel/ThemeConverter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/ScopedCurrentFolder.h"
#include "script/OutputTheme.h"

namespace {

// A copy onto itself would empty the file, so a tool already at its place counts as copied.
// A tool that no one may write is given to the output folder as another name of the installed
// file where the file system allows it: nothing is copied and no file is made, and what runs is
// the installed file itself, which nothing in the work tree can change. A tool that can be
// written is copied, so that no write into the work tree can reach the installed one.
bool CopyTool(const std::string& source, const std::string& destination) {
  if (FileSystem::FullPath(source) == FileSystem::FullPath(destination)) {
    return FileSystem::IsRegularFile(source);
  }
  if (FileSystem::IsWriteProtectedFile(source)) {
    return FileSystem::CopyWithinTree(source, destination);
  }
  // An earlier run may have left the installed file itself there, while no one could write it.
  if (FileSystem::IsSameFile(source, destination) && !FileSystem::Remove(destination)) return false;
  return FileSystem::CopyFile(source, destination);
}

}  // namespace

// The tools are copied into the output theme folder from the program's current folder.
bool CThemeConverter::CopyCompilerTools() {
  std::optional<std::string> toolFolder = FileSystem::CurrentFolder();
  std::optional<CWorkTree> tree = m_workTree.Absolute();
  bool copied =
      toolFolder && tree && m_outputTheme &&
      (FileSystem::IsFolder(tree->QTheme()) || FileSystem::CreateFolderPath(tree->QTheme())) &&
      CopyTool(CWorkTree::CompilerIn(*toolFolder), CWorkTree::CompilerIn(tree->QTheme())) &&
      CopyTool(CWorkTree::CompanionIn(*toolFolder), CWorkTree::CompanionIn(tree->QTheme()));
  return copied || Fail(Failure::BarConverterError);
}

bool CThemeConverter::CompileThemeScript() {
  // The compiler is started in the output theme folder, so the tree's paths are made absolute:
  // a relative one would no longer lead to the compiler, and its paths must not read like
  // options.
  std::optional<CWorkTree> tree = m_workTree.Absolute();
  if (!tree || !m_outputTheme) return Fail(Failure::ResCompilationProblem);
  const std::string& folder = tree->QTheme();
  // Copied for every run: the tools that run are the installed ones, byte for byte, never an
  // older version or anything else an earlier run left in the folder.
  if (!CopyCompilerTools()) return false;

  // Replaced on every run; a log that cannot be made only loses the compiler's messages. It is
  // made before the folder changes, so that a relative log path never lands in the output
  // folder, whose files all go into the package.
  CFile log = CFile::CreateForWrite(m_workTree.CompilerLog());
  CScopedCurrentFolder inOutputFolder(folder);
  std::string skinPath = tree->CompiledSkin(m_outputTheme->GetFileBaseName());
  // Each path is one argument of its own: spaces or quotes in it cannot split or extend it.
  std::optional<int> exitCode =
      Process::RunAndWait(tree->Compiler(), {"-o", skinPath, tree->ThemeScript()}, folder, &log);
  log.Close();
  if (!exitCode) return Fail(Failure::ResCompilationProblem);
  return true;
}
