// Starting a program with redirected output and waiting for it, on POSIX systems.
#include <errno.h>
#include <fcntl.h>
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

// Runs in the child between fork and exec: only async-signal-safe calls. A child whose parent
// dies is killed with it, so that an interrupted conversion leaves no compiler behind that
// would later write into the next run's work tree.
[[noreturn]] void StartChild(const char* program, char* const* argv, const char* workFolder,
                             int logFd, pid_t parent, int reportFd) {
  int error = 0;
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) error = ECHILD;
  int input = error == 0 ? ::open("/dev/null", O_RDONLY) : -1;
  int output = logFd >= 0 ? logFd : (error == 0 ? ::open("/dev/null", O_WRONLY) : -1);
  if (error == 0 && (input < 0 || output < 0)) error = errno;
  if (error == 0 && (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
                     ::dup2(output, STDERR_FILENO) < 0))
    error = errno;
  if (error == 0 && workFolder != nullptr && ::chdir(workFolder) != 0) error = errno;
  if (error == 0) {
    ::execve(program, argv, environ);
    error = errno;
  }
  ssize_t ignored = ::write(reportFd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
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
  pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    StartChild(program.c_str(), argv.data(), workFolder.empty() ? nullptr : workFolder.c_str(),
               logFd, parent, report.ends[1]);
  }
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
