// The completion scripts of bash, zsh and fish for a program, read from its CLI11 command line.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

// Takes the subcommands and options of a CLI11 program as they are registered, so that a
// completion offers exactly the names the program accepts: an option added, renamed or removed
// changes the scripts with the next build. Hidden subcommands and options are left out.
class CCompletionScript {
 public:
  explicit CCompletionScript(const CLI::App& program);

  // A script for bash-completion's folder: defines _NAME and binds it to the program's name.
  std::string Bash() const;
  // An autoloaded function file "_NAME" of zsh's completion system.
  std::string Zsh() const;
  // A file of fish's completions folder, "NAME.fish".
  std::string Fish() const;

  // What the value of an option, or a positional argument, is completed from.
  enum class Value { None, Word, File, Folder, Command, Model };

 private:
  struct Option {
    std::vector<std::string> shortNames;  // without the dash: "q"
    std::vector<std::string> longNames;   // without the dashes: "quiet"
    std::string description;
    Value value;  // None for a flag
  };
  struct Positional {
    std::string name;
    Value value;
    int most;  // how many words it takes; -1 for any number
  };
  struct Command {
    std::string name;  // empty for the program itself
    std::string description;
    std::vector<Option> options;
    std::vector<Positional> positionals;
  };

  Command Read(const CLI::App& app) const;
  Value ValueOf(const CLI::Option& option) const;

  std::string BashOptionValues() const;
  std::string BashPositionals() const;
  std::vector<std::string> ZshRules(const Command& command) const;
  std::string FishCommand(const Command& command) const;

  std::string m_name;
  std::vector<std::string> m_commandNames;
  bool m_listsModels = false;  // the program has the command "models" that lists model names
  Command m_program;
  std::vector<Command> m_commands;
};
