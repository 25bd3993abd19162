// Starting a program with redirected output and waiting for it, on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Process.h"

extern char** environ;

namespace Process {
namespace {

// Both ends of a pipe, closed on every way out.
struct CPipe {
  int ends[2] = {-1, -1};
  CPipe() {
    if (::pipe2(ends, O_CLOEXEC) != 0) ends[0] = ends[1] = -1;
  }
  ~CPipe() {
    CloseEnd(0);
    CloseEnd(1);
  }
  CPipe(const CPipe&) = delete;
  CPipe& operator=(const CPipe&) = delete;
  bool IsOpen() const { return ends[0] >= 0; }
  void CloseEnd(int which) {
    if (ends[which] >= 0) ::close(ends[which]);
    ends[which] = -1;
  }
};

// What the child needs, prepared before vfork.
struct ChildStart {
  const char* program;
  char* const* argv;
  const char* workFolder;  // none: the parent's
  int logFd;               // -1: the null device
  pid_t parent;
  int reportFd;
  const sigset_t* signalMask;
};

// Runs in the child between vfork and exec, on the memory of the parent, which waits
// meanwhile: system calls only, nothing that allocates, locks or returns. The parent's signal
// handlers are put back to the default first, so that none of them runs here on the parent's
// memory, and the parent's signal mask is restored for the program. A child whose parent dies
// is killed with it, so that an interrupted conversion leaves no compiler behind that would
// later write into the next run's work tree.
[[noreturn]] void StartChild(const ChildStart& start) {
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction action {};
    if (::sigaction(signal, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN) continue;
    action.sa_handler = SIG_DFL;
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
  }
  int error = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != start.parent) error = ECHILD;
  int input = error == 0 ? ::open("/dev/null", O_RDONLY) : -1;
  int output = start.logFd >= 0 ? start.logFd : (error == 0 ? ::open("/dev/null", O_WRONLY) : -1);
  if (error == 0 && (input < 0 || output < 0)) error = errno;
  if (error == 0 && (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
                     ::dup2(output, STDERR_FILENO) < 0))
    error = errno;
  if (error == 0 && start.workFolder != nullptr && ::chdir(start.workFolder) != 0) error = errno;
  if (error == 0 && ::sigprocmask(SIG_SETMASK, start.signalMask, nullptr) != 0) error = errno;
  if (error == 0) {
    ::execve(start.program, start.argv, environ);
    error = errno;
  }
  ssize_t ignored = ::write(start.reportFd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// The child's id in the parent, or -1. A function of its own, never inlined, so that no variable
// of the caller lives across vfork's two returns.
[[gnu::noinline]] pid_t StartChildProcess(const ChildStart& start) {
  pid_t child = ::vfork();
  if (child == 0) StartChild(start);
  return child;
}

std::optional<int> WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workFolder, CFile* log) {
  std::vector<std::string> argumentCopies;
  argumentCopies.reserve(arguments.size() + 1);
  argumentCopies.push_back(program);
  argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argumentCopies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int logFd = log != nullptr && log->IsOpen() ? static_cast<int>(log->NativeHandle()) : -1;

  // The child reports a failed start through this pipe; exec closes it on success.
  CPipe report;
  if (!report.IsOpen()) return std::nullopt;
  pid_t parent = ::getpid();
  // vfork shares this process's memory with the child until its exec instead of copying it
  // (and making every later write to it fault). Every signal stays blocked until then.
  sigset_t everything;
  sigset_t previous;
  ::sigfillset(&everything);
  ::pthread_sigmask(SIG_SETMASK, &everything, &previous);
  pid_t child = StartChildProcess({program.c_str(), argv.data(),
                                   workFolder.empty() ? nullptr : workFolder.c_str(), logFd, parent,
                                   report.ends[1], &previous});
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (child < 0) return std::nullopt;
  report.CloseEnd(1);
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report.ends[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  std::optional<int> exitCode = WaitFor(child);
  if (got > 0) return std::nullopt;
  return exitCode;
}

}  // namespace Process
