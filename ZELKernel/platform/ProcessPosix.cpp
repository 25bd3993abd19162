// Starting a program with redirected output and waiting for it, on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/File.h"
#include "platform/Process.h"

extern char** environ;

namespace Process {
namespace {

// Owns the spawn file actions for one start.
class CSpawnActions {
 public:
  CSpawnActions() { m_ready = ::posix_spawn_file_actions_init(&m_actions) == 0; }
  ~CSpawnActions() {
    if (m_ready) ::posix_spawn_file_actions_destroy(&m_actions);
  }
  CSpawnActions(const CSpawnActions&) = delete;
  CSpawnActions& operator=(const CSpawnActions&) = delete;

  bool Prepare(const std::string& workFolder, CFile* log) {
    if (!m_ready) return false;
    if (::posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
      return false;
    if (log != nullptr && log->IsOpen()) {
      int fd = static_cast<int>(log->NativeHandle());
      if (::posix_spawn_file_actions_adddup2(&m_actions, fd, STDOUT_FILENO) != 0) return false;
      if (::posix_spawn_file_actions_adddup2(&m_actions, fd, STDERR_FILENO) != 0) return false;
    } else {
      if (::posix_spawn_file_actions_addopen(&m_actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0))
        return false;
      if (::posix_spawn_file_actions_adddup2(&m_actions, STDOUT_FILENO, STDERR_FILENO) != 0)
        return false;
    }
    return workFolder.empty() ||
           ::posix_spawn_file_actions_addchdir_np(&m_actions, workFolder.c_str()) == 0;
  }
  const posix_spawn_file_actions_t* Get() const { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions{};
  bool m_ready = false;
};

}  // namespace

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workFolder, CFile* log) {
  CSpawnActions actions;
  if (!actions.Prepare(workFolder, log)) return std::nullopt;

  std::vector<std::string> argumentCopies;
  argumentCopies.reserve(arguments.size() + 1);
  argumentCopies.push_back(program);
  argumentCopies.insert(argumentCopies.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& argument : argumentCopies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (::posix_spawn(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ) != 0)
    return std::nullopt;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace Process
