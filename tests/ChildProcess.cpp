// A watched child process over posix_spawn, wait4 and the /proc tree.
#include "ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "testing/TempFolder.h"

// Runs a program in its own process group and gathers its output, exit status and peak memory. The
// constructor spawns it with both output streams going to files and a marker variable in its
// environment. HasEnded, Wait and the destructor all collect the end through Reap, which records
// it once in m_end; Wait then adds the text of the two files. ProcessesNamed searches /proc for
// the marker instead of following parent links.
extern char** environ;

namespace {

// A file of the process's folder in /proc, read with stdio: a process that ends during the read
// makes the read fail with ESRCH, which a file stream reports by throwing.
std::string ProcessFileText(const std::string& pid, const char* name) {
  std::string text;
  std::FILE* file = std::fopen(("/proc/" + pid + "/" + name).c_str(), "r");
  // A process that is already gone gives empty text, which the callers treat as no match or not
  // running.
  if (file == nullptr) return text;
  char buffer[1024];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace

std::string ProcessStatText(const std::string& pid) { return ProcessFileText(pid, "stat"); }

bool ProcessIsRunning(pid_t pid) {
  std::string stat = ProcessStatText(std::to_string(pid));
  // The state letter stands two characters after the last ')': in "42 (a) b) S 1" that is 'S'.
  // Searching for the first ')' would read 'b' instead. Empty text finds no ')' and counts as not
  // running.
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

namespace {

// The command name from /proc/PID/stat, whose name field is in parentheses and may itself hold
// spaces or parentheses.
std::string CommandName(const std::string& pid) {
  std::string stat = ProcessStatText(pid);
  size_t open = stat.find('(');
  size_t close = stat.rfind(')');
  // Empty text from a vanished process ends here, before the substring arithmetic.
  if (open == std::string::npos || close == std::string::npos || close < open) return "";
  return stat.substr(open + 1, close - open - 1);
}

// True when the process's environment holds the "NAME=VALUE" text as one of its entries.
bool EnvironmentHolds(const std::string& pid, const std::string& variable) {
  const std::string separator(1, '\0');
  // Entries in environ each end in a NUL; the one added in front lets the first entry match as
  // well. With a NUL on both sides, "A=1" matches neither "BA=1" nor "A=12".
  std::string environment = separator + ProcessFileText(pid, "environ");
  return environment.find(separator + variable + separator) != std::string::npos;
}

// The kernel keeps this many bytes of a command name.
constexpr size_t kCommandNameLength = 15;

}  // namespace

CChildProcess::CChildProcess(const ProcessRequest& request, const std::string& captureFolder)
    : m_outPath(captureFolder + "/child.out"),
      m_errPath(captureFolder + "/child.err"),
      m_mark("ZEL_E2E_RUN=" + captureFolder) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so relative capture paths are opened before the
  // child changes its folder.
  if (!request.workFolder.empty())
    ::posix_spawn_file_actions_addchdir_np(&actions, request.workFolder.c_str());

  std::vector<std::string> argumentTexts = {request.program};
  argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
  std::map<std::string, std::optional<std::string>> environment = request.environment;
  // Set after the request's variables are copied, so the run's own value wins and the child's
  // entry equals m_mark exactly, as ProcessesNamed requires.
  environment["ZEL_E2E_RUN"] = m_mark.substr(m_mark.find('=') + 1);
  std::vector<std::string> environmentTexts = ChildEnvironment(environment);
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<char*> envp = Pointers(environmentTexts);
  pid_t pid = 0;
  // On failure m_pid stays -1, so Started is false and the other methods neither signal nor wait.
  if (::posix_spawnp(&pid, request.program.c_str(), &actions, &attributes, argv.data(),
                     envp.data()) == 0) {
    m_pid = pid;
    m_end.result.started = true;
  }
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
}

CChildProcess::~CChildProcess() {
  if (!Started() || m_ended) return;
  SignalGroup(SIGKILL);
  // Waits without WNOHANG, so the killed child does not remain a zombie.
  Reap(0);
}

bool CChildProcess::Reap(int options) {
  // A collected child cannot be waited for again, so later calls rely on the recorded end.
  if (m_ended) return true;
  int status = 0;
  struct rusage usage {};
  pid_t got;
  do {
    got = ::wait4(m_pid, &status, options, &usage);
  } while (got < 0 && errno == EINTR);
  // With WNOHANG, wait4 returns 0 while the child still runs; that and an error both give false.
  if (got != m_pid) return false;
  m_ended = true;
  m_end.result.exited = WIFEXITED(status);
  if (m_end.result.exited) m_end.result.exitCode = WEXITSTATUS(status);
  // A child killed by SIGKILL leaves exited false and signal 9, while one returning 3 has exited
  // true and exitCode 3.
  if (WIFSIGNALED(status)) m_end.result.signal = WTERMSIG(status);
  m_end.peakResidentKiB = usage.ru_maxrss;
  return true;
}

bool CChildProcess::HasEnded() { return Started() && Reap(WNOHANG); }

void CChildProcess::SignalGroup(int signal) const {
  // The group id equals the child's pid, and negating it addresses the group. Without the check, a
  // pid of -1 would turn into 1 and signal process 1.
  if (Started()) ::kill(-m_pid, signal);
}

std::vector<pid_t> CChildProcess::ProcessesNamed(std::string_view name) const {
  std::vector<pid_t> found;
  // The name is cut as the kernel cuts it: "zel_windows_parent" is looked up as "zel_windows_par".
  std::string_view command = name.substr(0, kCommandNameLength);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::string pid = entry.path().filename().string();
    // Skips entries such as "self", which are not process ids and which stol could not convert.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (CommandName(pid) == command && EnvironmentHolds(pid, m_mark))
      found.push_back(static_cast<pid_t>(std::stol(pid)));
  }
  return found;
}

ChildEnd CChildProcess::Wait(std::chrono::seconds guard) {
  if (!Started()) return m_end;
  // The steady clock keeps the guard unaffected by changes to the system time.
  auto deadline = std::chrono::steady_clock::now() + guard;
  // The end is checked before the deadline, so a child found ended after the guard is not marked
  // as timed out.
  while (!HasEnded()) {
    if (std::chrono::steady_clock::now() > deadline) {
      m_end.timedOut = true;
      SignalGroup(SIGKILL);
      // Blocks until the kill has taken effect, so a timed-out child also has its signal and peak
      // memory recorded.
      Reap(0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Read after a timeout too, so whatever the child wrote before it was killed is kept.
  m_end.result.out = ReadFileBytes(m_outPath);
  m_end.result.err = ReadFileBytes(m_errPath);
  return m_end;
}
