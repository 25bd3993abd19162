// "zel convert IN.zip [OUT.zip]": converts one package with ZEL and says how it went; with
// --output-dir, a whole catalog (CatalogConvert.h).
#pragma once

#include <string>
#include <vector>

#include "CatalogConvert.h"
#include "Command.h"

class CConvertCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

  // The output path used without one: "<name>-qtheme.zip" beside the input.
  static std::string DefaultOutput(const std::string& input);

 private:
  std::vector<std::string> m_paths;  // IN.zip [OUT.zip], or the packages of a catalog
  CCatalogConvert m_catalog;
  CCatalogConvert::Options m_options;
  CLI::App* m_command = nullptr;
};
