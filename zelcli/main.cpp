// zel: the command people use to convert and check theme packages; it drives ZEL.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <map>

#include "Command.h"
#include "HelpCommand.h"
#include "Report.h"
#include "platform/ConsoleProgram.h"
#include "platform/Interrupt.h"
#include "platform/Terminal.h"

#ifndef ZEL_VERSION
#error "ZEL_VERSION must name the version"
#endif

namespace {

int UsageError(const CLI::App& program, const CLI::Error& error) {
  std::string text = "zel: error: " + std::string(error.what()) + "\n\n" + program.help();
  std::fputs(text.c_str(), stderr);
  return ExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // The locale of "C", binary standard streams, the arguments in UTF-8 (read wide on Windows),
  // and a console that shows UTF-8 and the progress line.
  if (!ConsoleProgram::Initialise()) std::setlocale(LC_ALL, "C");
  Terminal::PrepareForText();
  std::vector<std::string> arguments = ConsoleProgram::Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
  // A reader of the output that goes away (zel ... | head) fails zel's writes instead of killing
  // it, so that every command ends as cleanly as on a stop.
  IgnoreClosedPipes();
  CLI::App program;
  DescribeProgram(program, ZEL_VERSION);

  std::vector<std::unique_ptr<CCommand>> commands = AllCommands();
  std::map<CLI::App*, CCommand*> byName;
  for (auto& command : commands) byName[command->Register(program)] = command.get();

  // A first word that is no option must name a command; CLI11 would take it for an argument
  // and only say that a command is missing.
  if (argc > 1 && argv[1][0] != '-' && !CHelpCommand::IsCommand(program, argv[1]))
    return CHelpCommand::UnknownCommand(program, argv[1]);
  try {
    program.parse(argc, argv);
  } catch (const CLI::Success& done) {
    return program.exit(done);
  } catch (const CLI::ParseError& error) {
    return UsageError(program, error);
  }

  std::optional<CZelTree> tree = CZelTree::OfThisProgram();
  std::optional<CMessageTexts> texts =
      tree ? CMessageTexts::Load(tree->MessagesFile()) : std::nullopt;
  if (!tree || !texts) {
    // Without the tree there is no messages file, so this one text is said here.
    std::fprintf(stderr,
                 "zel: error: the converter ZEL and its messages file are not installed "
                 "beside zel (%s)\n",
                 std::string(ZelMessage::kConverterNotFound).c_str());
    return ExitFailed;
  }
  CommandContext context{*tree, *texts};
  for (CLI::App* parsed : program.get_subcommands()) {
    int code = byName.at(parsed)->Run(context);
    // What could not be written out was not said: the command did not do all it was asked.
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    return written ? code : std::max<int>(code, ExitFailed);
  }
  return ExitUsage;
}
