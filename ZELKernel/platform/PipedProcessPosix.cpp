// A started program read through a pipe, on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include "platform/PipedProcess.h"

// Runs one program through fork and execve and hands its standard output to the caller through a
// pipe. Start prepares the arguments and environment before the fork and learns from a second pipe
// whether execve worked. The caller then calls ReadSome until it returns false and Wait for the
// exit code. Kill may come from another thread, so m_lock covers both the signal and the reaping
// that frees the id.
extern char** environ;

namespace {

// The caller's environment with the variables set or replaced, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& variables) {
  std::vector<std::string> texts;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    // A variable to be replaced is left out here and added once below: with A set to 2, "A=1" is
    // skipped and "A=2" appended.
    if (variables.count(name) == 0) texts.push_back(std::move(text));
  }
  for (const auto& [name, value] : variables) texts.push_back(name + "=" + value);
  return texts;
}

// The pointers lead into the strings' own buffers, so the texts must outlive them unchanged. The
// closing null marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What the child needs between its start and exec, on the caller's side of the shared memory.
struct ChildStart {
  const char* program;
  char* const* argv;
  char* const* envp;
  const char* workFolder;
  int outputFd;
  pid_t parent;
  int reportFd;
  sigset_t mask;  // the caller's signal mask, which the program starts with
};

// Runs in the child between its start and exec. The child shares the caller's memory until
// then, as with vfork (so that starting a program costs no copy of a large process and no
// write faults in its other threads after), so it makes only async-signal-safe calls and
// writes nothing but its own stack. It starts with every signal blocked; caught signals get
// their default action before any may arrive, so that no handler of the caller runs here.
int StartChild(void* data) {
  const ChildStart& start = *static_cast<const ChildStart*>(data);
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action {};
    if (::sigaction(number, nullptr, &action) != 0 || action.sa_handler == SIG_DFL ||
        action.sa_handler == SIG_IGN)
      continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    ::sigaction(number, &action, nullptr);
  }
  int error = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != start.parent) error = ECHILD;
  if (error == 0 && ::sigprocmask(SIG_SETMASK, &start.mask, nullptr) != 0) error = errno;
  int nothing = error == 0 ? ::open("/dev/null", O_RDWR) : -1;
  if (error == 0 && nothing < 0) error = errno;
  if (error == 0 && (::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(start.outputFd, STDOUT_FILENO) < 0 ||
                     ::dup2(nothing, STDERR_FILENO) < 0))
    error = errno;
  if (error == 0 && start.workFolder != nullptr && ::chdir(start.workFolder) != 0) error = errno;
  if (error == 0) {
    ::execve(start.program, start.argv, start.envp);
    error = errno;
  }
  ssize_t ignored = ::write(start.reportFd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// Starts the child on a stack of its own and waits until it has called exec or ended; the
// child's id, or -1.
pid_t StartSharingMemory(ChildStart& start) {
  constexpr size_t kStackSize = 64 * 1024;  // below the size that malloc maps on its own
  std::vector<std::max_align_t> stack(kStackSize / sizeof(std::max_align_t));
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &start.mask);
  pid_t child = ::clone(StartChild, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD,
                        &start);
  ::pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
  return child;
}

void CloseBoth(int ends[2]) {
  for (int i = 0; i < 2; ++i)
    if (ends[i] >= 0) ::close(ends[i]);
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
  int report[2] = {-1, -1};
  if (::pipe2(output, O_CLOEXEC) != 0) return false;
  if (::pipe2(report, O_CLOEXEC) != 0) {
    CloseBoth(output);
    return false;
  }
  ChildStart start{program.c_str(), argv.data(), envp.data(),
                   workFolder.empty() ? nullptr : workFolder.c_str(), output[1], ::getpid(),
                   report[1], {}};
  pid_t child = StartSharingMemory(start);
  ::close(output[1]);
  ::close(report[1]);
  if (child < 0) {
    ::close(output[0]);
    ::close(report[0]);
    return false;
  }
  // The child reports a failed start through this pipe; exec closes it on success.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_id = child;
  }
  m_output = output[0];
  if (got > 0) {
    Wait();
    CloseOutput();
    std::lock_guard<std::mutex> guard(m_lock);
    m_id = -1;
    m_exitCode.reset();
    return false;
  }
  return true;
}

bool CPipedProcess::ReadSome(std::string& output) {
  if (m_output < 0) return false;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(m_output, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // A read error ends the output just as the end of the pipe does.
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
  // Locked only after the long wait, since holding the lock there would block Kill until the
  // program ended by itself.
  std::lock_guard<std::mutex> guard(m_lock);
  int status = 0;
  while (::waitpid(static_cast<pid_t>(m_id), &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // A program ended by SIGKILL (9) gives 128 + 9 = 137.
  m_exitCode =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return m_exitCode;
}

void CPipedProcess::CloseOutput() {
  if (m_output >= 0) ::close(m_output);
  m_output = -1;
}
