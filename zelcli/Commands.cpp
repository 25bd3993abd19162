// The one place where every command of zel is listed, the command line they hang on, and how
// zel says that a command line is not understood.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "CheckCommand.h"
#include "Command.h"
#include "ConvertCommand.h"
#include "HelpCommand.h"
#include "ModelsCommand.h"
#include "PreviewCommand.h"
#include "ServeCommand.h"

// Creates the command objects and supplies what surrounds them: the program's name, version flag
// and footer, and the message for a command line that is not understood. A caller describes the
// program first and then registers each command on it, as the completion generator does. The exit
// codes are worded once and reused in the footer, while two codes are merged by severity, not by
// number.
std::vector<std::unique_ptr<CCommand>> AllCommands() {
  std::vector<std::unique_ptr<CCommand>> commands;
  commands.push_back(std::make_unique<CConvertCommand>());
  commands.push_back(std::make_unique<CCheckCommand>());
  commands.push_back(std::make_unique<CPreviewCommand>());
  commands.push_back(std::make_unique<CServeCommand>());
  commands.push_back(std::make_unique<CModelsCommand>());
  commands.push_back(std::make_unique<CHelpCommand>());
  return commands;
}

std::string ExitCodesText() {
  return "Exit codes: 0 done, 1 failed (not converted, or not readable), 2 the command line is "
         "not understood, 3 converted or checked with an error finding that was not accepted "
         "(--accept NAME), 4 stopped before the end.";
}

// The numbers do not follow severity, so they are ranked first: for 3 and 1 the ranks are 1 and 2,
// and 1 is returned. ExitStopped, like a code not listed, ranks highest.
int WorseExit(int a, int b) {
  auto rank = [](int code) {
    switch (code) {
      case ExitSuccess:
        return 0;
      case ExitErrorFindings:
        return 1;
      case ExitFailed:
        return 2;
      case ExitUsage:
        return 3;
      default:
        return 4;
    }
  };
  return rank(a) >= rank(b) ? a : b;
}

int UsageError(const CLI::App& command, const std::string& why) {
  std::string text = "zel: error: " + why + "\n" + CHelpCommand::UsageLine(command);
  // Only the program itself has no parent; a subcommand is named in the hint instead.
  const bool program = command.get_parent() == nullptr;
  text += program ? "Run \"zel help\" for the commands and their options.\n"
                  : "Run \"zel help " + command.get_name() + "\" for its options.\n";
  std::fputs(text.c_str(), stderr);
  return ExitUsage;
}

void DescribeProgram(CLI::App& program, const std::string& version) {
  program.name("zel");
  program.description(
      "zel converts handset theme packages of the Norvek format into theme packages "
      "for Qualcomm handsets, and checks them first.");
  program.set_version_flag("--version", "zel " + version);
  // CLI11 then asks for exactly one command.
  program.require_subcommand(1);
  program.footer("Run \"zel help COMMAND\" for the options of a command.\n" + ExitCodesText());
}
