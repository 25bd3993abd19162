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
  // Converts the catalog. quiet: no progress and no summary; json: each package's report line
  // on standard output as it ends, in place of the summary; preview: each converted package is
  // drawn beside itself and its report line names the picture.
  int Run(const CommandContext& context, const std::vector<std::string>& paths, bool quiet,
          bool json, bool preview = false);

 private:
  std::string m_outputFolder;
  unsigned m_jobs = 0;
  bool m_resume = false;
};
