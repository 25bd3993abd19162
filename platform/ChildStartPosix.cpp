#include "platform/ChildStartPosix.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

namespace {

// The start and what the child needs of the caller, on the caller's side of the shared memory.
struct SharedStart {
  const ChildStart& start;
  pid_t parent;
  int reportFd;   // where the child writes its errno when it cannot exec
  sigset_t mask;  // the caller's signal mask, which the program starts with
};

// Runs in the child between its start and exec, on the caller's memory: async-signal-safe
// calls only, writing nothing but its own stack, and ending by its return (no call that never
// returns, which a sanitizer would take for a jump off this stack). It starts with every signal
// blocked; caught signals get their default action before any may arrive, so that no handler
// of the caller runs here.
int StartChild(void* data) {
  const SharedStart& shared = *static_cast<const SharedStart*>(data);
  const ChildStart& start = shared.start;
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
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != shared.parent) error = ECHILD;
  if (error == 0 && ::sigprocmask(SIG_SETMASK, &shared.mask, nullptr) != 0) error = errno;
  int nothing = error == 0 ? ::open("/dev/null", O_RDWR) : -1;
  if (error == 0 && nothing < 0) error = errno;
  int output = start.outputFd >= 0 ? start.outputFd : nothing;
  int errors = start.errorFd >= 0 ? start.errorFd : nothing;
  if (error == 0 && (::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0 ||
                     ::dup2(errors, STDERR_FILENO) < 0))
    error = errno;
  if (error == 0 && start.workFolder != nullptr && ::chdir(start.workFolder) != 0) error = errno;
  if (error == 0) {
    ::execve(start.program, start.argv, start.envp);
    error = errno;
  }
  ssize_t ignored = ::write(shared.reportFd, &error, sizeof error);
  (void)ignored;
  return 127;  // the child ends with this status, as with _exit
}

}  // namespace

pid_t StartChildProcess(const ChildStart& start) {
  // The child reports a failed start through this pipe; exec closes it on success.
  int report[2] = {-1, -1};
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  SharedStart shared{start, ::getpid(), report[1], {}};
  constexpr size_t kStackSize = 64 * 1024;  // below the size that malloc maps on its own
  std::vector<std::max_align_t> stack(kStackSize / sizeof(std::max_align_t));
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &shared.mask);
  pid_t child = ::clone(StartChild, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD,
                        &shared);
  ::pthread_sigmask(SIG_SETMASK, &shared.mask, nullptr);
  ::close(report[1]);
  int error = 0;
  ssize_t got = 0;
  if (child > 0) {
    do {
      got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
  }
  ::close(report[0]);
  if (child > 0 && got > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return -1;
  }
  return child;
}
