// Writes the completion scripts of bash, zsh and fish from a program's CLI11 command line.
#include "CompletionScript.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// The command whose output is the names of the models, one a line.
constexpr const char* kModelsCommand = "models";

// Puts each value where its placeholder stands, pair by pair. The search goes on behind the
// inserted value, so a value holding its own placeholder cannot loop. Later pairs do look into
// values inserted earlier, so the order of the pairs counts: "@NAME@" inside a description would
// become the program's name.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& fields) {
  for (const auto& [field, value] : fields) {
    for (size_t at = text.find(field); at != std::string::npos;
         at = text.find(field, at + value.size()))
      text.replace(at, field.size(), value);
  }
  return text;
}

// The separator goes before a word only once there is text: {"-j", "--jobs"} with a blank gives
// "-j --jobs", and no words give an empty text.
std::string Joined(const std::vector<std::string>& words, const std::string& separator) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
  return text;
}

// A name made fit for a shell function's name: "-" and any other sign become "_".
std::string Identifier(const std::string& name) {
  std::string id = name;
  // The cast matters: a plain char may be negative for a byte above 127, and isalnum is undefined
  // for such values.
  for (char& c : id)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return id;
}

// Single quotes hold every byte literally in bash and zsh, except the quote itself.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // The quote is closed, an escaped one is put outside, and a new quote is opened: it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// fish reads backslash escapes of "\" and "'" inside single quotes.
std::string FishQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    // The escape goes in front of the byte, so it's becomes 'it\'s' and the quoted text stays in
    // one piece.
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

// In a rule of zsh's _arguments, a description ends at "]" and its fields at ":"; a backslash
// makes them, and itself, part of the text.
std::string ZshRuleText(const std::string& text) {
  // Turns "a [b:c]" into "a \[b\:c\]". These backslashes are for _arguments and not for the shell,
  // so ShellQuoted has to come after this, around the finished rule.
  std::string escaped;
  for (char c : text) {
    if (c == '\\' || c == '[' || c == ']' || c == ':') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Quotes word by word, so that ZshRules can put unquoted commas and braces around the results.
std::vector<std::string> Quoted(const std::vector<std::string>& words) {
  std::vector<std::string> quoted;
  for (const std::string& word : words) quoted.push_back(ShellQuoted(word));
  return quoted;
}

// A text shorter than the start simply compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The length is checked first: sizes are unsigned, so for a shorter text the difference would wrap
// and give compare a position out of range.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// These words link the functions of the bash script: what _option_value and _positional echo is
// matched by the case in _complete_value. "word" has no branch of its own there and so offers
// nothing, but as it is not empty it still tells the script that the option takes a value.
const char* BashKind(CCompletionScript::Value value) {
  switch (value) {
    case CCompletionScript::Value::File: return "file";
    case CCompletionScript::Value::Folder: return "folder";
    case CCompletionScript::Value::Command: return "command";
    case CCompletionScript::Value::Model: return "model";
    case CCompletionScript::Value::Word:
    case CCompletionScript::Value::None: break;
  }
  return "word";
}

}  // namespace

// Reads the command line once into plain copies; the three writers work from these and do not go
// back to the CLI11 program. An empty group is how CLI11 marks a hidden command, so those are
// passed over here and below.
CCompletionScript::CCompletionScript(const CLI::App& program) : m_name(program.get_name()) {
  for (const CLI::App* command : program.get_subcommands({}))
    if (!command->get_group().empty()) m_commandNames.push_back(command->get_name());
  // Must be set before the first Read, because ValueOf uses it to decide whether a "model" value
  // can be completed. A hidden "models" command does not count, as its name was not gathered.
  m_listsModels = std::find(m_commandNames.begin(), m_commandNames.end(), kModelsCommand) !=
                  m_commandNames.end();
  m_program = Read(program);
  // From here on the empty name marks the program: it becomes the "" case in bash and makes
  // FishCommand write its condition without a command.
  m_program.name.clear();
  for (const CLI::App* command : program.get_subcommands({}))
    if (!command->get_group().empty()) m_commands.push_back(Read(*command));
}

CCompletionScript::Command CCompletionScript::Read(const CLI::App& app) const {
  Command command{app.get_name(), app.get_description(), {}, {}};
  for (const CLI::Option* option : app.get_options()) {
    if (option->get_group().empty()) continue;
    // CLI11 keeps options and positional arguments in one list. Whatever has a name with a dash is
    // taken as an option, even if it has a positional name as well.
    if (option->nonpositional()) {
      command.options.push_back({option->get_snames(), option->get_lnames(),
                                 option->get_description(), ValueOf(*option)});
      continue;
    }
    // CLI11 marks an argument of any number by a very large maximum, which is stored as -1 from
    // that limit on. A real count, such as 1 for a single word, is kept.
    int most = option->get_items_expected_max();
    command.positionals.push_back({option->get_name(true), ValueOf(*option),
                                   most >= CLI::detail::expected_max_vector_size ? -1 : most});
  }
  return command;
}

// What a value is completed from follows from its type and its name: numbers ("N") and names
// ("NAME") offer nothing,
// an argument named "model" the models the program lists, one named "command" the program's
// commands, a "...-dir" option folders, and everything else the files.
CCompletionScript::Value CCompletionScript::ValueOf(const CLI::Option& option) const {
  // A flag expects no value. The writers take None as the sign that the word after the option is
  // not its own.
  if (option.get_expected_max() == 0) return Value::None;
  const std::string type = option.get_type_name();
  // Compared by their start, because CLI11 appends a validator's description to the type, as in
  // "INT:POSITIVE". "UINT" needs its own entry, since it does not start with "INT".
  for (const char* number : {"INT", "UINT", "FLOAT", "NUMBER"})
    if (StartsWith(type, number)) return Value::Word;
  if (type == "N" || type == "NAME") return Value::Word;
  const std::vector<std::string>& longNames = option.get_lnames();
  // Treats "--model" and a positional argument "model" alike. The positional name is asked for
  // only when the argument has no dashed name.
  auto named = [&](const std::string& name) {
    return std::find(longNames.begin(), longNames.end(), name) != longNames.end() ||
           (!option.nonpositional() && option.get_name(true) == name);
  };
  // Without a "models" command there is nothing to ask at completion time, so the value offers
  // nothing instead of misleading file names.
  if (named("model")) return m_listsModels ? Value::Model : Value::Word;
  if (named("command")) return Value::Command;
  // The hyphen is part of the test: "output-dir" gives folders, while plain "dir" falls through to
  // files.
  for (const std::string& name : longNames)
    if (EndsWith(name, "-dir")) return Value::Folder;
  return Value::File;
}

// ---- bash ----------------------------------------------------------------------------------

std::string CCompletionScript::BashOptionValues() const {
  std::string cases;
  auto add = [&](const Command& command) {
    for (const Option& option : command.options) {
      // A flag gets no pattern, so the script's lookup prints nothing for it, and the script reads
      // that as "no value follows".
      if (option.value == Value::None) continue;
      std::vector<std::string> patterns;
      // The script matches "$1 $2", so a pattern is the command, one blank and the dashed name,
      // such as "check --jobs". For the program the command is empty and the pattern begins with
      // the blank.
      for (const std::string& name : option.shortNames)
        patterns.push_back("\"" + command.name + " -" + name + "\"");
      for (const std::string& name : option.longNames)
        patterns.push_back("\"" + command.name + " --" + name + "\"");
      cases += "    " + Joined(patterns, "|") + ") echo " + BashKind(option.value) + " ;;\n";
    }
  };
  add(m_program);
  for (const Command& command : m_commands) add(command);
  return cases;
}

std::string CCompletionScript::BashPositionals() const {
  std::string cases;
  for (const Command& command : m_commands) {
    // Each argument takes its number of words in turn; one of any number takes all the rest.
    std::string body;
    // Words taken by the arguments so far, which is also the first index past them. A one-word
    // model followed by any number of files gives "if (($2 < 1)); then echo model; else echo file;
    // fi".
    int bound = 0;
    for (const Positional& positional : command.positionals) {
      std::string echo = std::string("echo ") + BashKind(positional.value);
      if (positional.most < 0) {
        // As the first argument it needs no test and stays a bare echo; otherwise it is the
        // closing else. No argument after it could get a word, hence the break.
        body += body.empty() ? echo : "else " + echo + "; ";
        break;
      }
      bound += positional.most;
      body += std::string(body.empty() ? "if" : "elif") + " (($2 < " + std::to_string(bound) +
              ")); then " + echo + "; ";
    }
    // Only a body that began with a test needs closing. A command without arguments gets no case,
    // so the script finds no kind and offers nothing.
    if (body.rfind("if", 0) == 0) body += "fi";
    if (!body.empty()) cases += "    " + command.name + ") " + body + " ;;\n";
  }
  return cases;
}

std::string CCompletionScript::Bash() const {
  std::string options;
  // Writes one case a command, such as "check") echo "-j --jobs" ;;, with the program under the
  // empty name. Flags are listed here too, unlike in BashOptionValues.
  auto add = [&](const Command& command) {
    std::vector<std::string> names;
    for (const Option& option : command.options) {
      for (const std::string& name : option.shortNames) names.push_back("-" + name);
      for (const std::string& name : option.longNames) names.push_back("--" + name);
    }
    options += "    \"" + command.name + "\") echo \"" + Joined(names, " ") + "\" ;;\n";
  };
  add(m_program);
  for (const Command& command : m_commands) add(command);

  // The script walks the words before the cursor with these lookups: the first that is neither an
  // option nor its value is the command, and later ones are counted. With the cursor on the word
  // after "zel check a" the count is 1, so _positional is asked for index 1. After "--" a word
  // with a dash counts as an argument.
  return Fill(
      R"script(# bash completion of @NAME@, written from @NAME@'s own command line when it was built.

# The kind of value that option $2 of command $1 takes; nothing for a flag or an unknown option.
_@ID@_option_value() {
  case "$1 $2" in
@OPTION_VALUES@  esac
}

# The kind of positional argument number $2 (from 0) of command $1.
_@ID@_positional() {
  case $1 in
@POSITIONALS@  esac
}

# The options of command $1; the program's own when $1 is empty.
_@ID@_options() {
  case $1 in
@OPTIONS@  esac
}

# Completes the word $2 as a value of kind $1; $3 is the program on the command line.
_@ID@_complete_value() {
  case $1 in
    file) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -f -- "$2") ;;
    folder) compopt -o filenames 2>/dev/null; mapfile -t COMPREPLY < <(compgen -d -- "$2") ;;
    command) mapfile -t COMPREPLY < <(compgen -W "@COMMANDS@" -- "$2") ;;
    model) mapfile -t COMPREPLY < <(compgen -W "$("$3" @MODELS@ 2>/dev/null)" -- "$2") ;;
    *) COMPREPLY=() ;;
  esac
}

_@ID@() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local program=${COMP_WORDS[0]} command="" positionals=0 skip=0 ended=0 i word value=""
  [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
  COMPREPLY=()
  # The command is the first word that is neither an option nor an option's value. Bash splits
  # "--option=VALUE" at "=" into three words.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ((skip)); then skip=0; continue; fi
    if ((!ended)); then
      case $word in
        --) ended=1; continue ;;
        =) skip=1; continue ;;
        -*)
          if [[ ${COMP_WORDS[i+1]} != = && -n $(_@ID@_option_value "$command" "$word") ]]; then
            skip=1
          fi
          continue ;;
      esac
    fi
    if [[ -z $command ]]; then command=$word; else positionals=$((positionals + 1)); fi
  done

  if ((!ended)); then
    if [[ $cur == = ]]; then
      cur="" value=$(_@ID@_option_value "$command" "$prev")
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
      value=$(_@ID@_option_value "$command" "${COMP_WORDS[COMP_CWORD-2]}")
    elif [[ $prev == -* ]]; then
      value=$(_@ID@_option_value "$command" "$prev")
    fi
  fi
  if [[ -n $value ]]; then
    _@ID@_complete_value "$value" "$cur" "$program"
  elif ((!ended)) && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_@ID@_options "$command")" -- "$cur")
  elif [[ -z $command ]]; then
    _@ID@_complete_value command "$cur" "$program"
  else
    _@ID@_complete_value "$(_@ID@_positional "$command" "$positionals")" "$cur" "$program"
  fi
  return 0
}
complete -F _@ID@ @NAME@
)script",
      {{"@OPTION_VALUES@", BashOptionValues()},
       {"@POSITIONALS@", BashPositionals()},
       {"@OPTIONS@", options},
       {"@COMMANDS@", Joined(m_commandNames, " ")},
       {"@MODELS@", kModelsCommand},
       {"@ID@", Identifier(m_name)},
       {"@NAME@", m_name}});
}

// ---- zsh -----------------------------------------------------------------------------------

namespace {

// Gives the action, the last field of an _arguments rule. A list in parentheses is offered word by
// word, and "-/" limits _files to folders.
std::string ZshAction(CCompletionScript::Value value, const std::string& commands,
                      const std::string& modelsFunction) {
  switch (value) {
    case CCompletionScript::Value::File: return "_files";
    case CCompletionScript::Value::Folder: return "_files -/";
    case CCompletionScript::Value::Command: return "(" + commands + ")";
    case CCompletionScript::Value::Model: return modelsFunction;
    case CCompletionScript::Value::Word:
    case CCompletionScript::Value::None: break;
  }
  // A single blank is an action in its own right for _arguments: the message is shown and nothing
  // is offered, yet a value is still expected.
  return " ";
}

}  // namespace

std::vector<std::string> CCompletionScript::ZshRules(const Command& command) const {
  const std::string commands = Joined(m_commandNames, " ");
  // Must stay equal to the name of the function that the script in Zsh defines,
  // "_@ID@_model_names".
  const std::string models = "_" + Identifier(m_name) + "_model_names";
  std::vector<std::string> rules;
  for (const Option& option : command.options) {
    // "-d+" takes its value in the same word or the next, "--output-dir=" after "=" or in the
    // next word.
    bool valued = option.value != Value::None;
    std::vector<std::string> names;
    for (const std::string& name : option.shortNames)
      names.push_back("-" + name + (valued ? "+" : ""));
    for (const std::string& name : option.longNames)
      names.push_back("--" + name + (valued ? "=" : ""));
    std::string rule = "[" + ZshRuleText(option.description) + "]";
    if (valued) {
      // An option without a long name has at least one short name, since Read files only dashed
      // names under options; index 0 therefore exists.
      std::string message = option.longNames.empty() ? option.shortNames[0] : option.longNames[0];
      rule += ":" + ZshRuleText(message) + ":" + ZshAction(option.value, commands, models);
    }
    // Braces and commas stay outside the quotes, so the shell expands them to one rule for each
    // name: {'-d+','--output-dir='}'[...]:output-dir:_files -/'. A single name is joined directly,
    // because the shell does not expand braces around one word.
    rules.push_back(names.size() == 1 ? ShellQuoted(names[0] + rule)
                                      : "{" + Joined(Quoted(names), ",") + "}" + ShellQuoted(rule));
  }
  for (const Positional& positional : command.positionals) {
    std::string rule =
        ":" + ZshRuleText(positional.name) + ":" + ZshAction(positional.value, commands, models);
    // The star makes the rule hold for all remaining words.
    if (positional.most < 0) {
      rules.push_back(ShellQuoted("*" + rule));
      continue;
    }
    // A rule without a number stands for the next argument in turn, so an argument of two words
    // needs its rule twice.
    for (int i = 0; i < positional.most; ++i) rules.push_back(ShellQuoted(rule));
  }
  return rules;
}

std::string CCompletionScript::Zsh() const {
  const std::string id = Identifier(m_name);
  // One pass over the commands fills three places of the script: the list that is shown, the case
  // that picks a function, and the functions themselves.
  std::string items, cases, functions;
  for (const Command& command : m_commands) {
    // _describe splits at the first colon that is not escaped, so the name is escaped and the
    // description can keep its colons.
    items += "    " + ShellQuoted(ZshRuleText(command.name) + ":" + command.description) + "\n";
    // The hyphen keeps "_zel-check" apart from helpers such as "_zel_model_names", as Identifier
    // leaves no hyphen in either part.
    std::string function = "_" + id + "-" + Identifier(command.name);
    cases += "        " + command.name + ") " + function + " && ret=0 ;;\n";
    functions += "\n" + function + "() {\n  _arguments -s -S";
    // The line continuation comes before each rule here, so the last rule ends the call. The
    // program's rules carry it behind them instead, because more arguments follow them in the
    // script.
    for (const std::string& rule : ZshRules(command)) functions += " \\\n    " + rule;
    functions += "\n}\n";
  }
  std::string programRules;
  for (const std::string& rule : ZshRules(m_program)) programRules += "    " + rule + " \\\n";

  // The script saves the first word before _arguments runs, because "*::argument" narrows words to
  // the command and what follows it. The model function reads the saved program from its caller's
  // local variable.
  return Fill(R"script(#compdef @NAME@
# zsh completion of @NAME@, written from @NAME@'s own command line when it was built.

# The models that the program on the command line lists.
_@ID@_model_names() {
  local -a models
  models=(${(f)"$("$_@ID@_program" @MODELS@ 2>/dev/null)"})
  _wanted models expl model compadd -a models
}
@FUNCTIONS@
_@ID@() {
  local _@ID@_program=${words[1]}
  local curcontext=$curcontext state state_descr line ret=1
  typeset -A opt_args
  _arguments -C -s -S \
@PROGRAM_RULES@    ':command:->command' \
    '*::argument:->argument' && ret=0
  case $state in
    command)
      local -a commands
      commands=(
@ITEMS@      )
      _describe -t commands command commands && ret=0
      ;;
    argument)
      curcontext=${curcontext%:*:*}:@NAME@-${words[1]}:
      case ${words[1]} in
@CASES@      esac
      ;;
  esac
  return ret
}

_@ID@ "$@"
)script",
              {{"@FUNCTIONS@", functions},
               {"@PROGRAM_RULES@", programRules},
               {"@ITEMS@", items},
               {"@CASES@", cases},
               {"@MODELS@", kModelsCommand},
               {"@ID@", id},
               {"@NAME@", m_name}});
}

// ---- fish ----------------------------------------------------------------------------------

std::string CCompletionScript::FishCommand(const Command& command) const {
  const std::string id = Identifier(m_name);
  // Guards every line of this command, so its options are not offered under another one. For check
  // it is '__zel_using_command check'; the function is defined by the script in Fish and must keep
  // this name.
  const std::string condition =
      FishQuoted("__" + id + "_using_command" + (command.name.empty() ? "" : " " + command.name));
  const std::string prefix = "complete -c " + m_name + " -n " + condition;
  auto candidates = [&](Value value) -> std::string {
    switch (value) {
      // Needed because the script turns file names off for the whole program with "complete -c
      // NAME -f".
      case Value::File: return " -F";
      case Value::Folder: return " -a '(__fish_complete_directories)'";
      case Value::Command: return " -a " + FishQuoted(Joined(m_commandNames, " "));
      case Value::Model: return " -a '(__" + id + "_model_names)'";
      case Value::Word:
      case Value::None: break;
    }
    // Empty means nothing to offer: an option is still written, with "-x" alone, while a
    // positional argument is left out.
    return "";
  };
  std::string text;
  for (const Option& option : command.options) {
    std::string line = prefix;
    for (const std::string& name : option.shortNames) line += " -s " + name;
    for (const std::string& name : option.longNames) line += " -l " + name;
    // "-r": the option takes a value; "-x" as well, and it is no file.
    if (option.value == Value::File)
      line += " -r -F";
    else if (option.value != Value::None)
      line += " -x" + candidates(option.value);
    text += line + " -d " + FishQuoted(option.description) + "\n";
  }
  // Under the program's condition the command names are offered only until a command is on the
  // line.
  if (command.name.empty()) {
    for (const Command& sub : m_commands)
      text += prefix + " -a " + sub.name + " -d " + FishQuoted(sub.description) + "\n";
  }
  // The number of words is not looked at here: the candidates hold for any word of the command.
  for (const Positional& positional : command.positionals) {
    std::string line = candidates(positional.value);
    if (!line.empty()) text += prefix + line + "\n";
  }
  return text;
}

std::string CCompletionScript::Fish() const {
  // Only the program's own options are needed: the script's helper stops at the first word that is
  // no option, the command, and so does not reach options after it.
  std::vector<std::string> valued;
  for (const Option& option : m_program.options) {
    if (option.value == Value::None) continue;
    for (const std::string& name : option.shortNames) valued.push_back(FishQuoted("-" + name));
    for (const std::string& name : option.longNames) valued.push_back(FishQuoted("--" + name));
  }
  // This case has to stand before "case '-*'", since fish runs the first one that matches. Without
  // an option that takes a value it is dropped whole.
  std::string skipValues;
  if (!valued.empty())
    skipValues = "            case " + Joined(valued, " ") + "\n                set skip 1\n";
  std::string completions = FishCommand(m_program);
  for (const Command& command : m_commands) completions += FishCommand(command);

  // An option written as "--name=value" is a single word to fish; it matches '-*' and nothing is
  // skipped. Only a value in a word of its own is stepped over, so that it is not taken for the
  // command.
  return Fill(
      R"script(# fish completion of @NAME@, written from @NAME@'s own command line when it was built.

# True when the command on the line is $argv[1]; without an argument, when there is none yet.
function __@ID@_using_command
    set -l words (commandline -opc)
    set -e words[1]
    set -l skip 0
    for word in $words
        if test $skip = 1
            set skip 0
            continue
        end
        switch $word
@SKIP_VALUES@            case '-*'
            case '*'
                test "$word" = "$argv[1]"
                return
        end
    end
    test (count $argv) -eq 0
end

# The models that the program on the command line lists.
function __@ID@_model_names
    set -l program (commandline -opc)[1]
    command $program @MODELS@ 2>/dev/null
end

complete -c @NAME@ -f
@COMPLETIONS@)script",
      {{"@SKIP_VALUES@", skipValues},
       {"@COMPLETIONS@", completions},
       {"@MODELS@", kModelsCommand},
       {"@ID@", Identifier(m_name)},
       {"@NAME@", m_name}});
}
