// "zel help COMMAND": the help of one command.
#pragma once

#include <string>

#include "Command.h"

class CHelpCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

  // Whether the program has a command of that name.
  static bool IsCommand(const CLI::App& program, const std::string& name);
  // Says on standard error that there is no command of that name, lists the commands and shows
  // the help of the program; gives the exit code of a usage error.
  static int UnknownCommand(const CLI::App& program, const std::string& name);

 private:
  CLI::App* m_program = nullptr;
  std::string m_command;
};
