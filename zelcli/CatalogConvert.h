// "zel convert IN... --output-dir DIR": a catalog of packages converted on all cores, with a
// report that a later run can resume from.
#pragma once

#include <string>
#include <vector>

#include "Command.h"

namespace CLI {
class App;
}

class CCatalogConvert {
 public:
  // Adds --output-dir, --jobs and --resume to the convert command.
  void Register(CLI::App& command);
  // An output folder was given: the paths are all packages or folders of packages.
  bool Wanted() const { return !m_outputFolder.empty(); }
  int Run(const CommandContext& context, const std::vector<std::string>& paths, bool quiet);

 private:
  std::string m_outputFolder;
  unsigned m_jobs = 0;
  bool m_resume = false;
};
