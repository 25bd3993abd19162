// "zel help COMMAND": the help of one command.
#pragma once

#include <string>

#include "Command.h"

class CHelpCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

 private:
  CLI::App* m_program = nullptr;
  std::string m_command;
};
