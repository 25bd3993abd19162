// A small program that tests start as a child process on every system; it does what its
// arguments say, in order:
//   out TEXT    writes TEXT and a line feed to standard output
//   err TEXT    the same to standard error
//   args        writes each remaining argument as "[ARG]" on a line of its own, and stops
//   stdin       writes "read:LINE" for a line read from standard input, else "nothing-to-read"
//   pwd         writes the current folder
//   write F T   writes T into the file F
//   lock F      waits until it holds the lock on the file F (kept until the program ends)
//   exit N      ends with the exit code N
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ConsoleProgram.h"
#include "platform/File.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
  ConsoleProgram::Initialise();
  std::vector<std::string> arguments = ConsoleProgram::Arguments(argc, argv);
  CFileLock lock;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& command = arguments[i];
    auto next = [&]() -> std::string { return i + 1 < arguments.size() ? arguments[++i] : ""; };
    if (command == "out") {
      std::cout << next() << "\n" << std::flush;
    } else if (command == "err") {
      std::cerr << next() << "\n" << std::flush;
    } else if (command == "args") {
      while (i + 1 < arguments.size()) std::cout << "[" << arguments[++i] << "]\n";
      std::cout << std::flush;
    } else if (command == "stdin") {
      std::string line;
      if (std::getline(std::cin, line)) {
        std::cout << "read:" << line << "\n" << std::flush;
      } else {
        std::cout << "nothing-to-read\n" << std::flush;
      }
    } else if (command == "pwd") {
      std::cout << FileSystem::CurrentFolder().value_or("?") << "\n" << std::flush;
    } else if (command == "write") {
      std::string path = next();
      CFile file = CFile::CreateForWrite(path);
      if (!file.Write(next()) || !file.Close()) return 3;
    } else if (command == "lock") {
      if (!lock.Acquire(next())) return 4;
    } else if (command == "exit") {
      return std::atoi(next().c_str());
    } else {
      std::cerr << "unknown command " << command << "\n";
      return 2;
    }
  }
  return 0;
}
