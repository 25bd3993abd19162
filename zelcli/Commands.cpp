// The one place where every command of zel is listed.
#include "CheckCommand.h"
#include "Command.h"
#include "ConvertCommand.h"
#include "HelpCommand.h"
#include "ModelsCommand.h"
#include "PreviewCommand.h"

// Makes a new object for each command and hands their ownership to the caller. The order of the
// calls is the order of the help, so insert a new command accordingly.
std::vector<std::unique_ptr<CCommand>> AllCommands() {
  std::vector<std::unique_ptr<CCommand>> commands;
  commands.push_back(std::make_unique<CConvertCommand>());
  commands.push_back(std::make_unique<CCheckCommand>());
  commands.push_back(std::make_unique<CPreviewCommand>());
  commands.push_back(std::make_unique<CModelsCommand>());
  commands.push_back(std::make_unique<CHelpCommand>());
  return commands;
}
