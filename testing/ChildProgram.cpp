// A small program that tests start as a child process on every system; it does what its
// commands say, in order:
//   out TEXT    writes TEXT and a line feed to standard output
//   err TEXT    the same to standard error
//   args        writes each remaining argument as "[ARG]" on a line of its own, and stops
//   stdin       writes "read:LINE" for a line read from standard input, else "nothing-to-read"
//   pwd         writes the current folder
//   env NAME    writes the value of the variable NAME, or "(unset)"
//   write F T   writes T into the file F
//   copy F T    copies the file F to T
//   remove F    removes the file F
//   same A B    ends with the exit code 2 unless A and B are the same text
//   sleep MS    waits MS milliseconds
//   lock F      waits until it holds the lock on the file F (kept until the program ends)
//   run P ARG.. starts the program P with the remaining arguments, its output discarded, and
//               ends with its exit code once it ends
//   exit N      ends with the exit code N
// The commands are its arguments, or, when a script (ChildScript.h) ends the program's own file,
// the script's words, where "$1", "$2", ... stand for the arguments and "$@" for all of them:
// so a copy of the program with a script appended stands in for another program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ConsoleProgram.h"
#include "platform/Environment.h"
#include "platform/File.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "testing/ChildScript.h"

namespace {

// The whole file at the UTF-8 path.
std::string ReadAll(const std::string& path) {
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The commands of the script that ends the program's own file, with the arguments put in;
// none when the file ends with no script.
std::optional<std::vector<std::string>> ScriptCommands(const std::vector<std::string>& arguments) {
  std::optional<std::string> self = FileSystem::ExecutablePath();
  if (!self) return std::nullopt;
  std::optional<std::vector<std::string>> words = ChildScript::WordsOf(ReadAll(*self));
  if (!words) return std::nullopt;
  std::vector<std::string> commands = {arguments.empty() ? std::string() : arguments[0]};
  for (const std::string& word : *words) {
    if (word == "$@") {
      commands.insert(commands.end(), arguments.begin() + (arguments.empty() ? 0 : 1),
                      arguments.end());
    } else if (word.size() > 1 && word[0] == '$' &&
               word.find_first_not_of("0123456789", 1) == std::string::npos) {
      size_t index = std::stoul(word.substr(1));
      commands.push_back(index < arguments.size() ? arguments[index] : "");
    } else {
      commands.push_back(word);
    }
  }
  return commands;
}

}  // namespace

int main(int argc, char** argv) {
  ConsoleProgram::Initialise();
  std::vector<std::string> arguments = ConsoleProgram::Arguments(argc, argv);
  if (std::optional<std::vector<std::string>> script = ScriptCommands(arguments)) {
    arguments = std::move(*script);
  }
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
    } else if (command == "env") {
      std::cout << Environment::Get(next()).value_or("(unset)") << "\n" << std::flush;
    } else if (command == "run") {
      std::string program = next();
      std::vector<std::string> rest(arguments.begin() + static_cast<long>(i) + 1, arguments.end());
      return Process::RunAndWait(program, rest, "", nullptr).value_or(127);
    } else if (command == "write") {
      std::string path = next();
      CFile file = CFile::CreateForWrite(path);
      if (!file.Write(next()) || !file.Close()) return 3;
    } else if (command == "copy") {
      std::string from = next();
      if (!FileSystem::CopyFile(from, next())) return 3;
    } else if (command == "remove") {
      if (!FileSystem::Remove(next())) return 3;
    } else if (command == "same") {
      std::string first = next();
      if (first != next()) return 2;
    } else if (command == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(next().c_str())));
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
