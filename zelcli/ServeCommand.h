// "zel serve THEME": a live page of a theme on 127.0.0.1 that redraws on every save.
#pragma once

#include <string>

#include "Command.h"

class CServeCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

 private:
  std::string m_theme;
  int m_port = 0;
  bool m_open = false;
  std::string m_model;
  bool m_scale = false;
};
