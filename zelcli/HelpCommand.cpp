// "zel help COMMAND": prints the help of the command, or of zel without one.
#include "HelpCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace {

// "zel", or "zel convert" for a command: what is typed before the command's own arguments.
std::string TypedName(const CLI::App& command) {
  std::string name = command.get_name();
  for (const CLI::App* parent = command.get_parent(); parent; parent = parent->get_parent())
    name = parent->get_name() + " " + name;
  return name;
}

}  // namespace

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
    std::fputs(HelpOf(*m_program).c_str(), stdout);
    return ExitSuccess;
  }
  if (!IsCommand(*m_program, m_command)) return UnknownCommand(*m_program, m_command);
  std::fputs(HelpOf(*m_program->get_subcommand(m_command)).c_str(), stdout);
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
  return UsageError(program, "unknown command \"" + name + "\"; the commands are " + names);
}

std::string CHelpCommand::HelpOf(const CLI::App& command) {
  // Straight from the formatter: CLI11's own help() of the program would give the help of the
  // command that was parsed, "help" itself.
  return command.get_formatter()->make_help(&command, TypedName(command),
                                            CLI::AppFormatMode::Normal);
}

std::string CHelpCommand::UsageLine(const CLI::App& command) {
  return CLI::Formatter().make_usage(&command, TypedName(command));
}
