// Tests of the completion scripts written from a CLI11 command line built in the test.
#include "CompletionScript.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace {

struct Values {
  std::string text, file, folder, model;
  int count = 0;
  bool fast = false;
  std::vector<std::string> rest;
};

// A program "prog" with the command "go", whose options the case adds, and optionally the
// command "models" that lists model names.
std::string BashOf(const std::function<void(CLI::App&, Values&)>& declare, bool listsModels) {
  CLI::App program("a program", "prog");
  Values values;
  declare(*program.add_subcommand("go", "go somewhere"), values);
  if (listsModels) program.add_subcommand("models", "list the models");
  return CCompletionScript(program).Bash();
}

TEST(CompletionScript, EachValueIsCompletedFromWhatItsTypeAndNameSay) {
  struct Case {
    const char* name;
    std::function<void(CLI::App&, Values&)> declare;
    bool listsModels;
    const char* line;  // in the bash script
  } cases[] = {
      {"a number offers nothing",
       [](CLI::App& c, Values& v) { c.add_option("-n,--count", v.count); }, false,
       "\"go -n\"|\"go --count\") echo word ;;"},
      {"a -dir option offers folders",
       [](CLI::App& c, Values& v) { c.add_option("--out-dir", v.folder); }, false,
       "\"go --out-dir\") echo folder ;;"},
      {"any other text offers files",
       [](CLI::App& c, Values& v) { c.add_option("-o,--output", v.file); }, false,
       "\"go -o\"|\"go --output\") echo file ;;"},
      {"a model offers the listed models",
       [](CLI::App& c, Values& v) { c.add_option("--model", v.model); }, true,
       "\"go --model\") echo model ;;"},
      {"a model without a list offers nothing",
       [](CLI::App& c, Values& v) { c.add_option("--model", v.model); }, false,
       "\"go --model\") echo word ;;"},
      {"an argument named command offers the commands",
       [](CLI::App& c, Values& v) { c.add_option("command", v.text); }, false,
       "go) if (($2 < 1)); then echo command; fi ;;"},
      {"arguments take their words in turn",
       [](CLI::App& c, Values& v) {
         c.add_option("model", v.model);
         c.add_option("rest", v.rest);
       },
       true, "go) if (($2 < 1)); then echo model; else echo file; fi ;;"},
  };
  for (const Case& c : cases) {
    std::string script = BashOf(c.declare, c.listsModels);
    EXPECT_NE(script.find(c.line), std::string::npos) << c.name << "\n" << script;
  }
}

TEST(CompletionScript, FlagsTakeNoValueAndEveryNameIsOffered) {
  std::string script = BashOf(
      [](CLI::App& c, Values& v) {
        c.add_flag("-f,--fast", v.fast);
        c.add_option("--output", v.file);
      },
      false);
  EXPECT_EQ(script.find("\"go --fast\")"), std::string::npos) << script;
  EXPECT_NE(script.find("\"go\") echo \"-h --help -f --fast --output\" ;;"), std::string::npos)
      << script;
  EXPECT_NE(script.find("\"\") echo \"-h --help\" ;;"), std::string::npos) << script;
}

TEST(CompletionScript, HiddenCommandsAndOptionsAreLeftOut) {
  CLI::App program("a program", "prog");
  Values values;
  CLI::App* go = program.add_subcommand("go", "go somewhere");
  go->add_flag("--shown", values.fast, "shown");
  go->add_option("--secret-option", values.text, "hidden")->group("");
  program.add_subcommand("secret-command", "hidden")->group("");
  CCompletionScript scripts(program);
  for (const std::string& script : {scripts.Bash(), scripts.Zsh(), scripts.Fish()}) {
    EXPECT_NE(script.find("shown"), std::string::npos) << script;
    EXPECT_EQ(script.find("secret"), std::string::npos) << script;
  }
}

TEST(CompletionScript, DescriptionsAreQuotedForEachShell) {
  struct Case {
    const char* description;
    const char* zsh;
    const char* fish;
  } cases[] = {
      {"plain words", "'--fast[plain words]'", "-d 'plain words'"},
      {"it's", "'--fast[it'\\''s]'", "-d 'it\\'s'"},
      {"[a]: b", "'--fast[\\[a\\]\\: b]'", "-d '[a]: b'"},
      {"back\\slash $HOME `x`", "'--fast[back\\\\slash $HOME `x`]'",
       "-d 'back\\\\slash $HOME `x`'"},
  };
  for (const Case& c : cases) {
    CLI::App program("a program", "prog");
    bool fast = false;
    program.add_subcommand("go", "go somewhere")->add_flag("--fast", fast, c.description);
    CCompletionScript scripts(program);
    EXPECT_NE(scripts.Zsh().find(c.zsh), std::string::npos) << c.description << "\n"
                                                            << scripts.Zsh();
    EXPECT_NE(scripts.Fish().find(c.fish), std::string::npos) << c.description << "\n"
                                                              << scripts.Fish();
  }
}

}  // namespace
