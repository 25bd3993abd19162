// The converter's compiler step: putting "themec.exe" and "themec.lua" in place and running it.
#include <optional>
#include <string>
#include <vector>

#include "kernel/ThemeConverter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Process.h"
#include "script/OutputTheme.h"

namespace {

constexpr const char* kCompilerName = "themec.exe";
constexpr const char* kCompanionName = "themec.lua";

// Makes a folder the process's current folder and puts the earlier one back on every way out.
class CCurrentFolderScope {
 public:
  explicit CCurrentFolderScope(const std::string& folder) : m_saved(FileSystem::CurrentFolder()) {
    FileSystem::SetCurrentFolder(folder);
  }
  ~CCurrentFolderScope() {
    if (m_saved) FileSystem::SetCurrentFolder(*m_saved);
  }
  CCurrentFolderScope(const CCurrentFolderScope&) = delete;
  CCurrentFolderScope& operator=(const CCurrentFolderScope&) = delete;

 private:
  std::optional<std::string> m_saved;
};

// The output theme folder as an absolute path: the compiler is started in it, so a relative
// one would no longer lead to the compiler, and its paths must not read like options.
std::optional<std::string> OutputFolderOf(const COutputTheme* theme) {
  if (theme == nullptr) return std::nullopt;
  return FileSystem::FullPath(theme->GetFolder());
}

bool ToolsAreInPlace(const std::string& folder) {
  return FileSystem::Exists(HostPath::Join(folder, kCompilerName)) &&
         FileSystem::Exists(HostPath::Join(folder, kCompanionName));
}

// A copy onto itself would empty the file, so a tool already at its place counts as copied.
bool CopyTool(const std::string& fromFolder, const std::string& toFolder, const char* name) {
  std::string source = HostPath::Join(fromFolder, name);
  std::string destination = HostPath::Join(toFolder, name);
  if (FileSystem::FullPath(source) == FileSystem::FullPath(destination)) {
    return FileSystem::IsRegularFile(source);
  }
  return FileSystem::CopyFile(source, destination);
}

}  // namespace

bool CThemeConverter::CopyCompilerTools() {
  std::optional<std::string> toolFolder = FileSystem::CurrentFolder();
  std::optional<std::string> outputFolder = OutputFolderOf(m_outputTheme.get());
  bool copied =
      toolFolder && outputFolder &&
      (FileSystem::IsFolder(*outputFolder) || FileSystem::CreateFolderPath(*outputFolder)) &&
      CopyTool(*toolFolder, *outputFolder, kCompilerName) &&
      CopyTool(*toolFolder, *outputFolder, kCompanionName);
  if (!copied) m_error.Set(ErrorBarConverterError, MessageKey::BarConverterError);
  return copied;
}

bool CThemeConverter::CompileThemeScript() {
  std::optional<std::string> folder = OutputFolderOf(m_outputTheme.get());
  if (!folder) {
    m_error.Set(ErrorResCompilationProblem, MessageKey::ResCompilationProblem);
    return false;
  }
  if (!ToolsAreInPlace(*folder) && !CopyCompilerTools()) return false;

  // Replaced on every run; a log that cannot be made only loses the compiler's messages. It is
  // made before the folder changes, so that a relative log path never lands in the output
  // folder, whose files all go into the package.
  CFile log = CFile::CreateForWrite(m_compilerLogPath);
  CCurrentFolderScope inOutputFolder(*folder);
  std::string skinPath = HostPath::Join(*folder, m_outputTheme->GetFileBaseName() + "-skin.bar");
  std::string scriptPath = HostPath::Join(*folder, "theme.lua");
  // Each path is one argument of its own: spaces or quotes in it cannot split or extend it.
  std::optional<int> exitCode = Process::RunAndWait(HostPath::Join(*folder, kCompilerName),
                                                    {"-o", skinPath, scriptPath}, *folder, &log);
  log.Close();
  if (!exitCode) {
    m_error.Set(ErrorResCompilationProblem, MessageKey::ResCompilationProblem);
    return false;
  }
  return true;
}
