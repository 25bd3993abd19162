// A child process that runs while the test watches it: signals to its process group, the
// processes it started, and its end with its peak memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "testing/RunProcess.h"

struct ChildEnd {
  ProcessResult result;
  // The hang guard ran out and the test killed the child.
  bool timedOut = false;
  // The largest resident set of the child or of any process it waited for, in KiB.
  long peakResidentKiB = 0;
};

class CChildProcess {
 public:
  // Starts the program in a process group of its own, with standard input from /dev/null and
  // its two output streams caught in files in the folder.
  CChildProcess(const ProcessRequest& request, const std::string& captureFolder);
  // A child still running is killed with its whole group.
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // True once the child has ended; never blocks.
  bool HasEnded();
  // Sends the signal to the child and every process of its group.
  void SignalGroup(int signal) const;
  // The processes started within the run (the child, those it started, and so on) whose
  // command name is the name. They are told by a variable of the run's own that each inherits,
  // since wine starts a Windows program's children detached from it.
  std::vector<pid_t> ProcessesNamed(std::string_view name) const;
  // Waits for the end; past the guard the group is killed and the end marked as timed out.
  ChildEnd Wait(std::chrono::seconds guard);

 private:
  bool Reap(int options);

  pid_t m_pid = -1;
  bool m_ended = false;
  ChildEnd m_end;
  std::string m_outPath;
  std::string m_errPath;
  // "NAME=VALUE" of the variable that marks the processes of the run.
  std::string m_mark;
};

// The text of /proc/PID/stat; empty once the process is gone.
std::string ProcessStatText(const std::string& pid);
// True while the process exists and has not ended (a zombie waiting to be reaped has ended).
bool ProcessIsRunning(pid_t pid);
