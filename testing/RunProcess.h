// Runs a program as a child process and collects its standard output, standard error and exit;
// on POSIX systems only (tests under wine start no program of the Linux side).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

struct ProcessRequest {
  // A path, or a bare name looked up along PATH.
  std::string program;
  std::vector<std::string> arguments;
  // The child's current folder; the caller's when empty.
  std::string workFolder;
  // Variables changed for the child: a value sets the variable, none removes it.
  std::map<std::string, std::optional<std::string>> environment;
};

struct ProcessResult {
  bool started = false;  // false when the program could not be started at all
  bool exited = false;   // false when a signal ended it
  int exitCode = -1;
  int signal = 0;
  std::string out;
  std::string err;
};

// Starts the program with standard input from /dev/null, waits for it to end and returns
// everything it wrote. Safe to call from several threads at once.
ProcessResult RunProcess(const ProcessRequest& request);

// The caller's environment with the request's changes applied, as "NAME=value" texts.
std::vector<std::string> ChildEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes);
// The texts' pointers for exec, ending with a null pointer; valid while the texts live.
std::vector<char*> Pointers(std::vector<std::string>& texts);
