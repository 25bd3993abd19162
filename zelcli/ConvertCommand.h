// "zel convert IN.zip [OUT.zip]": converts one package with ZEL and says how it went.
#pragma once

#include <string>

#include "Command.h"

class CConvertCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

  // The output path used without one: "<name>-qtheme.zip" beside the input.
  static std::string DefaultOutput(const std::string& input);

 private:
  std::string m_input;
  std::string m_output;
  bool m_quiet = false;
  bool m_json = false;
  bool m_preview = false;
};
