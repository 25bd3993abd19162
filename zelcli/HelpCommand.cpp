// "zel help COMMAND": prints the help of the command, or of zel without one.
#include "HelpCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>

// Prints the help that CLI11 composes for the program or for one subcommand. Register keeps the
// program's address for Run, so it must be called first and the program must outlive the command.
CLI::App* CHelpCommand::Register(CLI::App& program) {
  m_program = &program;
  CLI::App* command = program.add_subcommand("help", "Show the help of a command");
  command->add_option("command", m_command, "the command");
  return command;
}

int CHelpCommand::Run(const CommandContext&) {
  if (m_command.empty()) {
    std::fputs(m_program->help().c_str(), stdout);
    return ExitSuccess;
  }
  CLI::App* command = nullptr;
  try {
    // CLI11 throws for an unknown name; the pointer then stays null and the branch below reports
    // it.
    command = m_program->get_subcommand(m_command);
  } catch (const CLI::OptionNotFound&) {
  }
  if (command == nullptr) {
    std::fprintf(stderr, "zel: error: there is no command \"%s\"\n%s", m_command.c_str(),
                 m_program->help().c_str());
    return ExitUsage;
  }
  std::fputs(command->help().c_str(), stdout);
  return ExitSuccess;
}
