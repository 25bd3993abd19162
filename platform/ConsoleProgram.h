// The start of a console program: process set-up and the command-line arguments.
#pragma once

#include <string>
#include <vector>

namespace ConsoleProgram {

// Makes text handling independent of the caller's locale settings and, on Windows, puts standard
// output in binary mode so that every byte written reaches it unchanged. False when that failed.
bool Initialise();

// The arguments as UTF-8, the program's own name first; on Windows read wide from the system.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace ConsoleProgram
