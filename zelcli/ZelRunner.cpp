// Runs ZEL for one package and reads its console lines.
#include "ZelRunner.h"

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "RunVariables.h"
#include "StagedOutput.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/PipedProcess.h"
#include "platform/TempBase.h"
#include "theme/Failure.h"
#include "theme/WorkTree.h"

namespace {

// Gives an empty string when the file cannot be opened, so a missing compiler log just leaves
// compilerLog empty.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// What emptying a temporary folder keeps: these folders (emptied the same way) and files.
struct KeptPaths {
  // Compared as whole strings with the paths HostPath::Join builds, so they must be spelled the
  // same way.
  std::set<std::string> folders;
  std::set<std::string> files;
};

// Removes everything in the folder but what is kept; false when something could not be removed.
bool EmptyDownTo(const std::string& folder, const KeptPaths& kept) {
  std::optional<std::vector<FileSystem::FolderEntry>> entries = FileSystem::ListFolder(folder);
  if (!entries) return false;
  bool emptied = true;
  for (const FileSystem::FolderEntry& entry : *entries) {
    std::string path = HostPath::Join(folder, entry.name);
    // Type and path must both match: a plain file under the name of a kept folder is removed.
    if (entry.type == FileSystem::EntryType::Folder && kept.folders.contains(path)) {
      // The call stands on the left of && so that it runs even after an earlier entry could not be
      // removed.
      emptied = EmptyDownTo(path, kept) && emptied;
      continue;
    }
    if (entry.type == FileSystem::EntryType::File && kept.files.contains(path)) continue;
    FileSystem::RemoveTree(path);
    emptied = emptied && !FileSystem::Exists(path);
  }
  return emptied;
}

}  // namespace

ZelRunResult CZelRunner::Run(const ZelRunRequest& request) {
  auto begin = std::chrono::steady_clock::now();
  ZelRunResult result;
  // Moves the result away, so every use is followed by a return or works on the value it gave
  // back. The key may be a view into result.lines; it stays valid because moving a vector leaves
  // its elements where they are.
  auto finish = [&](std::string_view key) {
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return Finish(std::move(result), key);
  };
  if (!FileSystem::IsRegularFile(m_tree.Program())) return finish(ZelMessage::kConverterNotFound);
  // Made only when there is none: at the first run, or after TidyTemp had to remove the last one.
  if (!m_temp) {
    TempBaseChoice base = TempBase::Find();
    if (base.usable) m_temp = FileSystem::CreateUniquePrivateFolder(base.path, "zel-");
  }
  if (!m_temp) return finish(ZelMessage::kTempNotCreated);
  // Tidies on every return from here on. It is declared before the staged output and the process,
  // so it is destroyed after them.
  struct Tidied {
    CZelRunner& runner;
    ~Tidied() { runner.TidyTemp(); }
  } tidied{*this};
  const std::string& temp = *m_temp;
  CStagedOutput staged(request.output);
  if (!staged.Made()) return finish(ZelMessage::kOutputNotWritten);

  CPipedProcess process;
  {
    // The check, the start and the setting of m_process share one lock with Cancel. A cancel thus
    // either is seen here or finds a process to kill; it cannot fall in between.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancelled) return finish(ZelMessage::kCancelled);
    // ZEL finds its compiler and tag files in its current folder, and its work tree in TEMP.
    if (!process.Start(m_tree.Program(), {request.input, staged.Path(), "-p"}, m_tree.Folder(),
                       RunVariables(temp, request.input)))
      return finish(ZelMessage::kConverterNotStarted);
    m_process = &process;
  }
  ReadLines(process, request, result);
  result.exitCode = process.Wait();
  {
    // Cleared under the lock before the local process goes away, so that Cancel never kills
    // through a dangling pointer.
    std::lock_guard<std::mutex> guard(m_lock);
    m_process = nullptr;
  }
  // Asked before the lines are judged, since a killed converter would otherwise count as one that
  // ended early.
  if (m_cancelled) return finish(ZelMessage::kCancelled);

  const ConsoleLine* error = nullptr;
  const ConsoleLine* end = nullptr;
  // The first error and the last end line count.
  for (const ConsoleLine& line : result.lines) {
    if (line.type == LineError && !error) error = &line;
    if (line.type == LineEnd) end = &line;
  }
  if (!end) return finish(ZelMessage::kConverterEndedEarly);
  // ZEL builds its work tree below the temporary folder it is given and leaves it there.
  CWorkTree workTree(temp);
  if (end->code == 0 && result.exitCode == 0) {
    if (!staged.Publish()) return finish(ZelMessage::kOutputNotWritten);
    result.converted = true;
    // The time is taken before the callback runs, and the callback runs before Tidied empties the
    // folder it is given.
    ZelRunResult converted = finish(end->text);
    if (request.onConverted) request.onConverted(workTree.NTheme());
    return converted;
  }
  if (!error) return finish(end->text);
  result.id = error->code;
  // The compiler's log tells why it failed, or why it could not run.
  if (error->code == RowOf(Failure::ResCompilationProblemLog).id ||
      error->code == RowOf(Failure::ResCompilationProblem).id)
    result.compilerLog = ReadText(workTree.CompilerLog());
  return finish(error->text);
}

void CZelRunner::ReadLines(CPipedProcess& process, const ZelRunRequest& request,
                           ZelRunResult& result) {
  CConsoleLineReader reader;
  std::string output;
  // One read may hold several lines or only part of one, so the reader lives as long as the loop.
  while (process.ReadSome(output)) {
    for (ConsoleLine& line : reader.Feed(output)) {
      if (line.type == LineProgress && request.onHeartbeat) request.onHeartbeat();
      result.lines.push_back(std::move(line));
    }
    output.clear();
  }
}

CZelRunner::~CZelRunner() { RemoveTemp(); }

void CZelRunner::TidyTemp() {
  if (!m_temp) return;
  CWorkTree tree(*m_temp);
  const KeptPaths kept = {{tree.Root(), tree.NTheme(), tree.QTheme(), tree.StagingFolder(),
                           tree.ResFolder(), tree.SkinImageFolder()},
                          {tree.LockFile()}};
  // A folder that could not be emptied is given up, so the next run starts in a new one instead of
  // among old files.
  if (m_cancelled || !EmptyDownTo(*m_temp, kept)) RemoveTemp();
}

void CZelRunner::RemoveTemp() {
  if (m_temp) FileSystem::RemoveTree(*m_temp);
  m_temp.reset();
}

void CZelRunner::Cancel() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Nothing sets this back, so a later Run of the same runner also ends as cancelled.
  m_cancelled = true;
  if (m_process) m_process->Kill();
}

ZelRunResult CZelRunner::Finish(ZelRunResult result, std::string_view key) const {
  result.key = std::string(key);
  result.text = m_texts.Text(key);
  return result;
}
