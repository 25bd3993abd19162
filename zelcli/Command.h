// One subcommand of zel: its options on the command line and what it does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MessageTexts.h"
#include "ZelTree.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

// The exit codes of zel, each with one meaning for every command: 0 done (converted, or
// checked without errors), 1 failed (not converted, or not readable), 2 the command line is not
// understood, 3 converted but with an error finding that was not accepted (its output is
// plainly wrong), 4 stopped before the end (an interrupt, or a reader that went away).
enum ExitCode : int {
  ExitSuccess = 0,
  ExitFailed = 1,
  ExitUsage = 2,
  ExitErrorFindings = 3,
  ExitStopped = 4,
};

// Of two exit codes the one a run of many packages ends with: stopped before failed, failed
// before an error finding, that before done.
int WorseExit(int a, int b);

// The exit codes in words, for the help's footer: "Exit codes: 0 done, 1 ...".
std::string ExitCodesText();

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

// Says on standard error why the command line is not understood, with the usage line of the
// command it is about (the program's when none) and how to see its options; gives ExitUsage.
int UsageError(const CLI::App& command, const std::string& why);

// Gives the program its name, description, version flag and footer: zel's own command line
// without its commands, shared by zel and by the generator of its shell completion.
void DescribeProgram(CLI::App& program, const std::string& version);
