// "zel check IN...": lists, without converting, what would convert into something other than
// the package's author meant, for one package or a whole catalog.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "CatalogReport.h"
#include "Command.h"
#include "PackageCheck.h"

class CCheckCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

 private:
  std::vector<std::string> m_paths;
  std::vector<std::string> m_accepted;
  unsigned m_jobs = 0;
  bool m_json = false;
};

// Checks the package with the tag files of the tree.
PackageCheckResult CheckPackage(const CommandContext& context, const std::string& package);
// Checks a package that the converter unpacked into the folder.
PackageCheckResult CheckUnpackedPackage(const CommandContext& context, const std::string& folder);
// One line a finding, in the form compilers use (FindingLine); warnings only when asked for.
void PrintFindings(std::FILE* stream, const PackageCheckResult& result, bool warnings,
                   const std::string& input);

// Adds "--accept NAME" to the command: an error finding of that name no longer fails the
// command. A name that is no error finding is refused in words.
void AddAcceptOption(CLI::App& command, std::vector<std::string>& names);
// Adds "-j,--jobs N" (N from 1) to the command, with what N counts.
CLI::Option* AddJobsOption(CLI::App& command, unsigned& jobs, const std::string& what);
// Puts what the check found into the entry: the model and every finding, those the user
// accepted marked "accepted".
void PutFindings(CatalogEntry& entry, const PackageCheckResult& check,
                 const std::vector<std::string>& accepted);
// The exit code of one package's result: ExitFailed when it was not converted or not read,
// ExitErrorFindings when an error finding was not accepted, else ExitSuccess.
int ExitCodeOf(const CatalogEntry& entry);
// "1 error, 2 warnings", with the accepted errors said.
std::string FindingCounts(const CatalogEntry& entry);
