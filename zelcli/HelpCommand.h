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
  // Says on standard error that there is no command of that name, with the commands there are
  // and the program's usage line; gives the exit code of a usage error.
  static int UnknownCommand(const CLI::App& program, const std::string& name);
  // The whole help of the program or of one of its commands, named as people type it: the same
  // text for "zel help convert" as for "zel convert --help".
  static std::string HelpOf(const CLI::App& command);
  // "Usage: zel convert [OPTIONS] IN [OUT]...", and a line feed.
  static std::string UsageLine(const CLI::App& command);

 private:
  CLI::App* m_program = nullptr;
  std::string m_command;
};
