// The one place where every command of zel is listed, and the command line they hang on.
#include <CLI/CLI.hpp>

#include "CheckCommand.h"
#include "Command.h"
#include "ConvertCommand.h"
#include "HelpCommand.h"
#include "ModelsCommand.h"
#include "PreviewCommand.h"
#include "ServeCommand.h"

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

void DescribeProgram(CLI::App& program, const std::string& version) {
  program.name("zel");
  program.description(
      "zel converts handset theme packages of the Norvek format into theme packages "
      "for Qualcomm handsets, and checks them first.");
  program.set_version_flag("--version", "zel " + version);
  program.require_subcommand(1);
  program.footer(
      "Run \"zel help COMMAND\" for the options of a command.\n"
      "Exit codes: 0 done, 1 failed, 2 the command line is not understood.");
}
