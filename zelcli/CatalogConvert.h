// "zel convert IN... --output-dir DIR": a catalog of packages converted on all cores, with a
// report that a later run can resume from.
#pragma once

#include <string>
#include <vector>

#include "Command.h"

namespace CLI {
class App;
}

struct CatalogEntry;
class CMessageTexts;

// Whether the entry's input is a package that zel converted (named "*-qtheme.zip", holding a
// compiled skin and no "config.spc"), found among the packages of a catalog: it is left as it
// is, and the entry says it was skipped and why.
bool SkipConvertedPackage(const CMessageTexts& texts, CatalogEntry& entry);

class CCatalogConvert {
 public:
  // Adds --output-dir, --jobs and --resume to the convert command.
  void Register(CLI::App& command);
  // An output folder was given: the paths are all packages or folders of packages.
  bool Wanted() const { return !m_outputFolder.empty(); }
  // The option that means something only with --output-dir, when one was given without it.
  std::string CatalogOptionAlone() const;

  struct Options {
    bool quiet = false;    // no progress, and the summary only when something went wrong
    bool json = false;     // each package's report line on standard output as it ends
    bool preview = false;  // each converted package drawn beside itself, named in its line
    std::vector<std::string> accepted;  // error findings that do not fail the run
  };
  // Converts the catalog.
  int Run(const CommandContext& context, const std::vector<std::string>& paths,
          const Options& options);

 private:
  // The whole command that goes on from where a stopped run ended.
  std::string ResumeCommand(const std::vector<std::string>& paths, const std::string& outputFolder,
                            const Options& options) const;

  CLI::App* m_command = nullptr;
  std::string m_outputFolder;
  unsigned m_jobs = 0;
  bool m_resume = false;
};
