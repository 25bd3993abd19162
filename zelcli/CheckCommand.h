// "zel check IN.zip": lists, without converting, what would convert into something other than
// the package's author meant.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "Command.h"
#include "PackageCheck.h"

class CCheckCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

 private:
  std::string m_input;
  bool m_json = false;
};

// Checks the package with the tag files of the tree.
PackageCheckResult CheckPackage(const CommandContext& context, const std::string& package);
// Checks a package that the converter unpacked into the folder.
PackageCheckResult CheckUnpackedPackage(const CommandContext& context, const std::string& folder);
// One line a finding: "zel: warning: SUBJECT: TEXT [name]".
void PrintFindings(std::FILE* stream, const PackageCheckResult& result, bool warnings);
nlohmann::ordered_json FindingsJson(const PackageCheckResult& result);
