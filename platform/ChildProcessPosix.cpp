// A started program read, killed and waited for, on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ChildProcess.h"
#include "platform/ChildStartPosix.h"
#include "platform/File.h"

extern char** environ;

namespace {

// The caller's environment with the changes applied, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> texts;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (changes.count(text.substr(0, text.find('='))) == 0) texts.push_back(std::move(text));
  }
  for (const auto& [name, value] : changes) {
    if (value) texts.push_back(name + "=" + *value);
  }
  return texts;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The descriptor the stream goes to; -1 for the null device.
int StreamFd(const ChildOutput& output, int pipeEnd) {
  switch (output.kind) {
    case ChildOutput::Kind::Nothing: return -1;
    case ChildOutput::Kind::File:
      return output.file != nullptr && output.file->IsOpen()
                 ? static_cast<int>(output.file->NativeHandle())
                 : -1;
    case ChildOutput::Kind::Pipe: return pipeEnd;
  }
  return -1;
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

CChildProcess::~CChildProcess() {
  if (m_process > 0 && !m_exitCode) {
    Kill();
    Wait();
  }
  CloseHandles();
}

bool CChildProcess::Start(const ChildRequest& request) {
  if (m_process > 0) return false;
  std::vector<std::string> argumentTexts{request.program};
  argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<std::string> environmentTexts = ChildEnvironment(request.variables);
  std::vector<char*> envp = Pointers(environmentTexts);

  // Both ends close on exec, so that a program started meanwhile by another thread does not
  // hold the pipe open; the child gets its end through its standard streams.
  int pipe[2] = {-1, -1};
  bool piped = request.output.kind == ChildOutput::Kind::Pipe ||
               request.errors.kind == ChildOutput::Kind::Pipe;
  if (piped && ::pipe2(pipe, O_CLOEXEC) != 0) return false;
  pid_t child = StartChildProcess(
      {request.program.c_str(), argv.data(), envp.data(),
       request.workFolder.empty() ? nullptr : request.workFolder.c_str(),
       StreamFd(request.output, pipe[1]), StreamFd(request.errors, pipe[1])});
  if (piped) ::close(pipe[1]);
  if (child < 0) {
    if (piped) ::close(pipe[0]);
    return false;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_process = child;
  m_pipe = pipe[0];
  m_exitCode.reset();
  return true;
}

bool CChildProcess::ReadSome(std::string& output) {
  if (m_pipe < 0) return false;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(static_cast<int>(m_pipe), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::close(static_cast<int>(m_pipe));
      m_pipe = -1;
      return false;
    }
    output.append(buffer, static_cast<size_t>(got));
    return true;
  }
}

void CChildProcess::Kill() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_process > 0 && !m_exitCode) ::kill(static_cast<pid_t>(m_process), SIGKILL);
}

std::optional<int> CChildProcess::Wait() {
  if (m_exitCode || m_process <= 0) return m_exitCode;
  // The program is waited for without reaping it first, so that a kill racing this wait can
  // never reach another process that was given the same id.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(m_process), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(m_process), &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  m_exitCode = ExitCodeOf(status);
  return m_exitCode;
}

void CChildProcess::CloseHandles() {
  if (m_pipe >= 0) ::close(static_cast<int>(m_pipe));
  m_pipe = -1;
}
