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

// The command whose command line was being read when CLI11 stopped: the last one it met.
const CLI::App& CommandOf(const CLI::App& program) {
  const CLI::App* at = &program;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (const CLI::App* command : at->get_subcommands()) {
      at = command;
      deeper = true;
    }
  }
  return *at;
}

// What CLI11 found wrong, in zel's words where CLI11's say too little.
std::string WhyNotUnderstood(const CLI::App& program, const CLI::App& command,
                             const CLI::ParseError& error) {
  std::string what = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::vector<std::string> extras = command.remaining();
    if (!extras.empty() && extras.front().size() > 1 && extras.front()[0] == '-')
      return "unknown option " + extras.front();
    if (!extras.empty()) return "unexpected argument \"" + extras.front() + "\"";
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && &command == &program) {
    std::string names;
    for (const CLI::App* each : program.get_subcommands({}))
      names += (names.empty() ? "" : ", ") + each->get_name();
    return "a command is needed; the commands are " + names;
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr)
    for (const CLI::Option* option : command.get_options())
      if (option->get_positional() && option->get_required() && option->count() == 0)
        return option->get_name() + " is missing: " + option->get_description();
  return what;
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

  // A first word must name a command or be one of zel's own options; CLI11 would take it for
  // an argument and only say that a command is missing.
  if (argc > 1) {
    std::string first = argv[1];
    bool option = first.size() > 1 && first[0] == '-';
    if (!option && !CHelpCommand::IsCommand(program, first))
      return CHelpCommand::UnknownCommand(program, first);
    if (option && first != "--help" && first != "-h" && first != "--version")
      return UsageError(program, "unknown option " + first + "; zel's own options are --help "
                                 "and --version, and each command has its own");
  }
  try {
    program.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(CHelpCommand::HelpOf(CommandOf(program)).c_str(), stdout);
    return ExitSuccess;
  } catch (const CLI::Success& done) {
    return program.exit(done);
  } catch (const CLI::ParseError& error) {
    const CLI::App& command = CommandOf(program);
    return UsageError(command, WhyNotUnderstood(program, command, error));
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
    return written ? code : WorseExit(code, ExitFailed);
  }
  return ExitUsage;
}
