// One subcommand of zel: its options on the command line and what it does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MessageTexts.h"
#include "ZelTree.h"

namespace CLI {
class App;
}

// The exit codes of zel: 0 done (converted), 1 failed, 2 the command line is not understood.
enum ExitCode : int { ExitSuccess = 0, ExitFailed = 1, ExitUsage = 2 };

// What every command works with: the runnable tree and the message texts.
struct CommandContext {
  const CZelTree& tree;
  const CMessageTexts& texts;
};

class CCommand {
 public:
  virtual ~CCommand() = default;
  // Adds the subcommand with its options and help text to the program's command line.
  virtual CLI::App* Register(CLI::App& program) = 0;
  // Runs the command after its command line was parsed; returns the exit code.
  virtual int Run(const CommandContext& context) = 0;
};

// Every command of zel, in the order the help lists them.
std::vector<std::unique_ptr<CCommand>> AllCommands();

// Gives the program its name, description, version flag and footer: zel's own command line
// without its commands, shared by zel and by the generator of its shell completion.
void DescribeProgram(CLI::App& program, const std::string& version);
