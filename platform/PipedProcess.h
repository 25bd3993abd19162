// A started program whose standard output is read through a pipe while it runs.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CPipedProcess {
 public:
  CPipedProcess() = default;
  // A program still running is killed and waited for.
  ~CPipedProcess();
  CPipedProcess(const CPipedProcess&) = delete;
  CPipedProcess& operator=(const CPipedProcess&) = delete;

  // Starts the program by its full path (no search along PATH) with the arguments, in the work
  // folder, with the caller's environment changed by the given variables, standard input from
  // nothing, standard error discarded and standard output into the pipe. The program ends with
  // this process if this process is killed. False when it could not be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& workFolder, const std::map<std::string, std::string>& variables);
  // Waits for output and appends what came; false once the program has closed its output.
  bool ReadSome(std::string& output);
  // Ends the program at once; safe to call from another thread while ReadSome waits.
  void Kill();
  // Waits for the end and returns the exit code (128 + the signal when a signal ended it);
  // none when the program was never started.
  std::optional<int> Wait();

 private:
  void CloseOutput();

  std::mutex m_lock;  // guards the id against a kill racing the wait
  long m_id = -1;
  int m_output = -1;
  std::optional<int> m_exitCode;
};
