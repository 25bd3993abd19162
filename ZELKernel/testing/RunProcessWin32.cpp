// Runs a child process on Windows through the platform layer: both output streams reach one log
// file, which becomes the result's standard output.
#include <mutex>

#include "platform/Environment.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Process.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"

namespace {

// The child takes this process's environment, so changes for it are made here for the length
// of the run, one run at a time.
std::mutex g_environmentLock;

}  // namespace

ProcessResult RunProcess(const ProcessRequest& request) {
  CTempFolder scratch;
  std::string logPath = scratch / "output.log";
  CFile log = CFile::CreateForWrite(logPath);
  ProcessResult result;
  if (!log.IsOpen()) return result;
  std::optional<int> code;
  {
    std::lock_guard<std::mutex> hold(g_environmentLock);
    std::map<std::string, std::optional<std::string>> saved;
    for (const auto& [name, value] : request.environment) {
      saved[name] = Environment::Get(name);
      if (value) {
        Environment::Set(name, *value);
      } else {
        Environment::Unset(name);
      }
    }
    std::string folder = request.workFolder.empty() ? FileSystem::CurrentFolder().value_or("")
                                                    : request.workFolder;
    code = Process::RunAndWait(request.program, request.arguments, folder, &log);
    for (const auto& [name, value] : saved) {
      if (value) {
        Environment::Set(name, *value);
      } else {
        Environment::Unset(name);
      }
    }
  }
  log.Close();
  result.started = code.has_value();
  result.exited = code.has_value();
  result.exitCode = code.value_or(-1);
  result.out = ReadFileBytes(logPath);
  return result;
}
