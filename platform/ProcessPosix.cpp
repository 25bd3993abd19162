// Starting a program with redirected output and waiting for it, on POSIX systems.
#include <errno.h>
#include <sys/wait.h>

#include "platform/ChildStartPosix.h"
#include "platform/File.h"
#include "platform/Process.h"

// Starts the program through StartChildProcess with the caller's own environment and blocks until
// it has ended. A failed start gives no value, while a death by signal gives 128 plus its number,
// such as 137 for signal 9.
extern char** environ;

namespace Process {
namespace {

std::optional<int> WaitFor(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    // A signal handled by the caller interrupts waitpid without the child having ended, so only
    // other errors give up.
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
  // The pointers lead into argumentCopies, which is complete by now and must not change until the
  // start.
  for (auto& argument : argumentCopies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // One descriptor serves both outputs; -1 stands for no open log.
  int logFd = log != nullptr && log->IsOpen() ? static_cast<int>(log->NativeHandle()) : -1;

  pid_t child = StartChildProcess({program.c_str(), argv.data(), environ,
                                   workFolder.empty() ? nullptr : workFolder.c_str(), logFd, logFd});
  if (child < 0) return std::nullopt;
  return WaitFor(child);
}

}  // namespace Process
