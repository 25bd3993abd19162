// "zel help COMMAND": prints the help of the command, or of zel without one.
#include "HelpCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>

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
  if (!IsCommand(*m_program, m_command)) return UnknownCommand(*m_program, m_command);
  std::fputs(m_program->get_subcommand(m_command)->help().c_str(), stdout);
  return ExitSuccess;
}

bool CHelpCommand::IsCommand(const CLI::App& program, const std::string& name) {
  for (const CLI::App* command : program.get_subcommands({}))
    if (command->get_name() == name) return true;
  return false;
}

int CHelpCommand::UnknownCommand(const CLI::App& program, const std::string& name) {
  std::string names;
  for (const CLI::App* command : program.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + command->get_name();
  std::string text = "zel: error: unknown command \"" + name + "\"; the commands are " + names +
                     "\n\n" + program.help();
  std::fputs(text.c_str(), stderr);
  return ExitUsage;
}
