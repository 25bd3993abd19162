// zel_completion: writes the bash, zsh and fish completion of zel from zel's own command line.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "Command.h"
#include "CompletionScript.h"
#include "platform/File.h"

#ifndef ZEL_VERSION
#error "ZEL_VERSION must name the version"
#endif

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: zel_completion BASH_FILE ZSH_FILE FISH_FILE\n", stderr);
    return 2;
  }
  // The same command line as zel's: its description and every command registered on it.
  CLI::App program;
  DescribeProgram(program, ZEL_VERSION);
  std::vector<std::unique_ptr<CCommand>> commands = AllCommands();
  for (auto& command : commands) command->Register(program);

  CCompletionScript scripts(program);
  const std::string texts[] = {scripts.Bash(), scripts.Zsh(), scripts.Fish()};
  for (int i = 0; i < 3; ++i) {
    if (!CFile::WriteWhole(argv[i + 1], texts[i])) {
      std::fprintf(stderr, "zel_completion: cannot write %s\n", argv[i + 1]);
      return 1;
    }
  }
  return 0;
}
