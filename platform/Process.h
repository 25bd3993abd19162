// Starting a program and waiting for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CFile;

namespace Process {

// Starts the program by its full path (no search along PATH) with the arguments, in the work
// folder, with standard output and standard error sent to the log (or discarded without one)
// and standard input from nothing, then waits for it to end. Returns its exit code, or none
// when it could not be started.
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workFolder, CFile* log);

}  // namespace Process
