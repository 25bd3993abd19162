// A started program: what it is started with, and the handle through which it is read, killed
// and waited for.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CFile;

// Where a standard stream of the program goes.
struct ChildOutput {
  enum class Kind { Nothing, File, Pipe };
  Kind kind = Kind::Nothing;
  CFile* file = nullptr;  // the open file of Kind::File, written after what it already holds

  static ChildOutput Nothing() { return {}; }
  // A file that is not open is nothing.
  static ChildOutput To(CFile* file) { return {Kind::File, file}; }
  // The caller's end of the pipe is read with CChildProcess::ReadSome.
  static ChildOutput Pipe() { return {Kind::Pipe, nullptr}; }
};

struct ChildRequest {
  std::string program;                 // its full path: no search along PATH
  std::vector<std::string> arguments;  // after the program's own name, which comes first
  std::string workFolder;              // its current folder; the caller's when empty
  // Changes to the caller's environment: a value sets the variable, none removes it.
  std::map<std::string, std::optional<std::string>> variables;
  ChildOutput output;  // standard output
  ChildOutput errors;  // standard error; a pipe is the one that standard output may share
};

class CChildProcess {
 public:
  CChildProcess() = default;
  // A program still running is killed and waited for.
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts the program with standard input from nothing and with its arguments arriving one by
  // one as they are, whatever characters they hold. It inherits no other open file of the
  // caller, gets no window, and ends with this process. On Windows the programs it starts
  // share its job and end with it; on POSIX systems each program started through this class
  // ends with its parent, so a chain of them ends link by link. False when it could not be
  // started (then nothing runs).
  bool Start(const ChildRequest& request);
  // Waits for output on the pipe and appends what came; false once every writer has closed it,
  // and at once when the program has no pipe.
  bool ReadSome(std::string& output);
  // Ends the program, and what it started, at once; safe to call from another thread while
  // ReadSome or Wait waits, and harmless after the end.
  void Kill();
  // Waits for the end and returns the exit code, 128 + 9 after a kill (on POSIX systems 128 +
  // the signal that ended it); none when the program was never started.
  std::optional<int> Wait();

 private:
  void CloseHandles();

  std::mutex m_lock;  // guards the process against a kill racing the wait
  intptr_t m_process = -1;  // the process id on POSIX systems, its handle on Windows
  intptr_t m_job = -1;      // the job object that holds it on Windows
  intptr_t m_pipe = -1;     // the caller's end of the pipe
  std::optional<int> m_exitCode;
};
