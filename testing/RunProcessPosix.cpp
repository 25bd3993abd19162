// Runs a child process on POSIX systems, its two output streams read through pipes until both
// are closed.
#include "testing/RunProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>

// Starts a child with posix_spawnp, its output streams tied to two pipes, gathers what it writes
// and then collects its exit status. The order matters: the parent closes its own write ends
// before reading, or the end of the streams would never come, and it reads before waiting, or a
// child with a full pipe would never end. Descriptors and spawn actions are held by objects that
// release them on each return. A failure leaves the result's defaults in place from that step on.
extern char** environ;

namespace {

// Closes a descriptor on every way out.
class CDescriptor {
 public:
  CDescriptor() = default;
  explicit CDescriptor(int fd) : m_fd(fd) {}
  ~CDescriptor() { Close(); }
  // The source is left with -1, so exactly one object closes the descriptor.
  CDescriptor(CDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
  CDescriptor& operator=(CDescriptor&& other) noexcept {
    // Without this check, a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
      Close();
      m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return m_fd; }
  void Close() {
    // The member becomes -1 before the close, so a second call does nothing and Get() then tells
    // readers that the stream has ended.
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
  }

 private:
  int m_fd = -1;
};

struct Pipe {
  CDescriptor read;
  CDescriptor write;
};

// Both ends close on exec, so that a child started at the same time by another thread does not
// keep this pipe open and delay its end.
bool MakePipe(Pipe& pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe.read = CDescriptor(ends[0]);
  pipe.write = CDescriptor(ends[1]);
  return true;
}

class CSpawnActions {
 public:
  CSpawnActions() { ::posix_spawn_file_actions_init(&m_actions); }
  ~CSpawnActions() { ::posix_spawn_file_actions_destroy(&m_actions); }
  CSpawnActions(const CSpawnActions&) = delete;
  CSpawnActions& operator=(const CSpawnActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &m_actions; }

 private:
  posix_spawn_file_actions_t m_actions{};
};

// Reads both streams together, so that a child filling one pipe never blocks on it.
void ReadUntilClosed(CDescriptor& out, CDescriptor& err, ProcessResult& result) {
  char buffer[65536];
  while (out.Get() >= 0 || err.Get() >= 0) {
    // poll skips negative descriptors and reports no events for them, so a closed stream needs no
    // special case.
    struct pollfd fds[2] = {{out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not only POLLIN: a closed pipe may report just POLLHUP, and
      // only the read then shows its end.
      if (fds[i].revents == 0) continue;
      CDescriptor& stream = i == 0 ? out : err;
      ssize_t got = ::read(stream.Get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // Zero means that every write end is closed; an error other than an interruption ends the
      // stream the same way.
      if (got <= 0) {
        stream.Close();
        continue;
      }
      (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
    }
  }
}

}  // namespace

std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    // Drops each variable named in the changes, whether set or removed. With changes A=1 and B
    // without a value, inherited A=0 and B=2 both go, and the loop below adds only A=1.
    if (changes.count(name) == 0) result.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // These point into the strings themselves, so the vector must not grow or change while they are
  // in use.
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

ProcessResult RunProcess(const ProcessRequest& request) {
  ProcessResult result;
  Pipe out;
  Pipe err;
  if (!MakePipe(out) || !MakePipe(err)) return result;

  // The copies made by dup2 stay open across exec, while the pipes' original descriptors close
  // there.
  CSpawnActions actions;
  ::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.Get(), out.write.Get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(actions.Get(), err.write.Get(), STDERR_FILENO);
  if (!request.workFolder.empty())
    ::posix_spawn_file_actions_addchdir_np(actions.Get(), request.workFolder.c_str());

  // By convention the first argument is the program's own name.
  std::vector<std::string> argumentTexts = {request.program};
  argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> environmentTexts = ChildEnvironment(request.environment);
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<char*> envp = Pointers(environmentTexts);

  pid_t child = 0;
  if (::posix_spawnp(&child, request.program.c_str(), actions.Get(), nullptr, argv.data(),
                     envp.data()) != 0)
    return result;
  result.started = true;
  out.write.Close();
  err.write.Close();
  ReadUntilClosed(out.read, err.read, result);

  int status = 0;
  // Retries when a signal interrupts the wait, so that the child is still collected.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.exited = WIFEXITED(status);
  // Only a normal end sets the code; after a signal it stays -1.
  if (result.exited) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}
