// Runs ZEL for one package and reads its console lines.
#include "ZelRunner.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/PipedProcess.h"
#include "theme/WorkTree.h"

namespace {

constexpr int64_t kCompilerFailedId = 7;
constexpr int64_t kCompilerNotRunId = 16;

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Removes the folder on every way out of a run.
class CRemovedFolder {
 public:
  explicit CRemovedFolder(std::string path) : m_path(std::move(path)) {}
  ~CRemovedFolder() { FileSystem::RemoveTree(m_path); }
  CRemovedFolder(const CRemovedFolder&) = delete;
  CRemovedFolder& operator=(const CRemovedFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace

std::string TempParentFolder() {
  for (const std::string& variable : Environment::TempFolderVariables()) {
    std::optional<std::string> folder = Environment::Get(variable);
    if (folder && FileSystem::IsFolder(*folder)) return *folder;
  }
  std::string fallback = Environment::FallbackTempFolder();
  FileSystem::CreateFolderPath(fallback);
  return fallback;
}

ZelRunResult CZelRunner::Run(const ZelRunRequest& request) {
  auto begin = std::chrono::steady_clock::now();
  ZelRunResult result;
  auto finish = [&](std::string_view key) {
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return Finish(std::move(result), key);
  };
  if (!FileSystem::IsRegularFile(m_tree.Program())) return finish(ZelMessage::kConverterNotFound);
  std::optional<std::string> temp =
      FileSystem::CreateUniquePrivateFolder(TempParentFolder(), "zel-");
  if (!temp) return finish(ZelMessage::kTempNotCreated);
  CRemovedFolder removed(*temp);

  CPipedProcess process;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancelled) return finish(ZelMessage::kCancelled);
    // ZEL finds its compiler and tag files in its current folder, and its work tree in TEMP.
    if (!process.Start(m_tree.Program(), {request.input, request.output, "-p"}, m_tree.Folder(),
                       {{"TEMP", removed.Path()}}))
      return finish(ZelMessage::kConverterNotStarted);
    m_process = &process;
  }
  ReadLines(process, request, result);
  result.exitCode = process.Wait();
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_process = nullptr;
  }
  if (m_cancelled) return finish(ZelMessage::kCancelled);

  const ConsoleLine* error = nullptr;
  const ConsoleLine* end = nullptr;
  for (const ConsoleLine& line : result.lines) {
    if (line.kind == LineKind::Error && !error) error = &line;
    if (line.kind == LineKind::End) end = &line;
  }
  if (!end) return finish(ZelMessage::kConverterEndedEarly);
  // ZEL builds its work tree below the temporary folder it is given and leaves it there.
  CWorkTree workTree(removed.Path());
  if (end->code == 0 && result.exitCode == 0) {
    result.converted = true;
    ZelRunResult converted = finish(end->text);
    if (request.onConverted) request.onConverted(workTree.NTheme());
    return converted;
  }
  if (!error) return finish(end->text);
  result.id = error->code;
  if (error->code == kCompilerFailedId || error->code == kCompilerNotRunId)
    result.compilerLog = ReadText(workTree.CompilerLog());
  return finish(error->text);
}

void CZelRunner::ReadLines(CPipedProcess& process, const ZelRunRequest& request,
                           ZelRunResult& result) {
  CConsoleLineReader reader;
  std::string output;
  while (process.ReadSome(output)) {
    for (ConsoleLine& line : reader.Feed(output)) {
      if (line.kind == LineKind::Progress && request.onHeartbeat) request.onHeartbeat();
      result.lines.push_back(std::move(line));
    }
    output.clear();
  }
}

void CZelRunner::Cancel() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_cancelled = true;
  if (m_process) m_process->Kill();
}

ZelRunResult CZelRunner::Finish(ZelRunResult result, std::string_view key) const {
  result.key = std::string(key);
  result.text = m_texts.Text(key);
  return result;
}
