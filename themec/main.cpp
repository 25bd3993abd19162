// The entry point of themec.exe.
#include <string>
#include <vector>

#include "Themec.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CThemec program(stdout, stderr);
  return program.Run(arguments);
}
