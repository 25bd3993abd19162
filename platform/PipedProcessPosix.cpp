// A started program read through a pipe, on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ChildStartPosix.h"
#include "platform/PipedProcess.h"

// Runs a child with its standard output on a pipe, passes on what it writes piece by piece and
// keeps its exit code. Start stores the child's id and the pipe's read end, ReadSome empties the
// pipe until it closes, and Wait reaps the child. A caller reads to the end before it waits, since
// a child blocked on a full pipe does not exit. Kill may come from another thread, so m_lock
// guards the id and the exit code.
extern char** environ;

namespace {

// The caller's environment with the variables set or replaced, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& variables) {
  std::vector<std::string> texts;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    // An inherited entry that the caller sets anew is left out, so each such name occurs once:
    // with A=1 inherited and A set to 2, only A=2 is passed.
    if (variables.count(name) == 0) texts.push_back(std::move(text));
  }
  for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
  return texts;
}

// The pointers lead into the texts themselves, so the texts must outlive them unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CPipedProcess::~CPipedProcess() {
  if (m_id > 0 && !m_exitCode) {
    Kill();
    Wait();
  }
  CloseOutput();
}

bool CPipedProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workFolder,
                          const std::map<std::string, std::string>& variables) {
  if (m_id > 0) return false;
  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<std::string> environmentTexts = ChildEnvironment(variables);
  std::vector<char*> envp = Pointers(environmentTexts);

  int output[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0) return false;
  // The write end is closed here right after the start, whatever its result: read reports the end
  // only when no writer is left.
  pid_t child = StartChildProcess({program.c_str(), argv.data(), envp.data(),
                                   workFolder.empty() ? nullptr : workFolder.c_str(), output[1], -1});
  ::close(output[1]);
  if (child < 0) {
    ::close(output[0]);
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_id = child;
  }
  m_output = output[0];
  return true;
}

bool CPipedProcess::ReadSome(std::string& output) {
  if (m_output < 0) return false;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(m_output, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      CloseOutput();
      return false;
    }
    output.append(buffer, static_cast<size_t>(got));
    return true;
  }
}

void CPipedProcess::Kill() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_id > 0 && !m_exitCode) ::kill(static_cast<pid_t>(m_id), SIGKILL);
}

std::optional<int> CPipedProcess::Wait() {
  if (m_exitCode || m_id <= 0) return m_exitCode;
  // The program is waited for without reaping it first, so that a kill racing this wait can
  // never reach another process that was given the same id.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(m_id), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // Reaping and storing the code happen under one lock, so Kill finds either a child whose id is
  // still its own or a code that stops it.
  std::lock_guard<std::mutex> guard(m_lock);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(m_id), &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  m_exitCode =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return m_exitCode;
}

void CPipedProcess::CloseOutput() {
  if (m_output >= 0) ::close(m_output);
  m_output = -1;
}
