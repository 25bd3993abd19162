// A started program whose standard output is read through a pipe while it runs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"

class CPipedProcess {
 public:
  // Starts the program by its full path (no search along PATH) with the arguments, in the work
  // folder, with the caller's environment changed by the given variables, standard input from
  // nothing, standard error discarded and standard output into the pipe. The program ends with
  // this process if this process is killed, and with this object. False when it could not be
  // started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& workFolder, const std::map<std::string, std::string>& variables);
  // Waits for output and appends what came; false once the program has closed its output.
  bool ReadSome(std::string& output);
  // Ends the program (on Windows with what it started) at once; safe to call from another
  // thread while ReadSome waits.
  void Kill();
  // Waits for the end and returns the exit code (128 + 9 after a kill, on POSIX systems 128 +
  // the signal that ended it); none when the program was never started.
  std::optional<int> Wait();

 private:
  CChildProcess m_child;
};
