// The entry point of themec.exe.
#include <cstdio>
#include <string>
#include <vector>

#include "Themec.h"
#include "platform/ConsoleProgram.h"

// The arguments come as ZEL.exe takes its own: on Windows read wide and held as UTF-8, so that
// a path or title outside the ANSI code page reaches the compiler as it is, not as its nearest
// look-alike.
int main(int argc, char** argv) {
  if (!ConsoleProgram::Initialise()) {
    std::fputs("themec: error: cannot set up the program\n", stderr);
    return CThemec::kFailed;
  }
  std::vector<std::string> arguments = ConsoleProgram::Arguments(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  CThemec program(stdout, stderr);
  return program.Run(arguments);
}
