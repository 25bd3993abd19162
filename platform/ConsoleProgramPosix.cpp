// The start of a console program on POSIX systems: arguments are the bytes as given.
#include <clocale>

#include "platform/ConsoleProgram.h"

namespace ConsoleProgram {

bool Initialise() { return std::setlocale(LC_ALL, "C") != nullptr; }

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace ConsoleProgram
