// "zel check": the findings of one package, in words or as JSON.
#include "CheckCommand.h"

#include <CLI/CLI.hpp>

#include "MessageTexts.h"
#include "Report.h"
#include "ThemeFolder.h"
#include "platform/FileSystem.h"
#include "platform/TempBase.h"

namespace {

CPackageCheck CheckerOf(const CommandContext& context, const TempBaseChoice& base) {
  return CPackageCheck(context.tree.ConvTagFolder(), base.path);
}

}  // namespace

PackageCheckResult CheckPackage(const CommandContext& context, const std::string& package) {
  TempBaseChoice base = TempBase::Find();
  if (!base.usable) {
    PackageCheckResult unreadable;
    unreadable.key = std::string(ZelMessage::kTempNotCreated);
    return unreadable;
  }
  return CheckerOf(context, base).Check(package);
}

PackageCheckResult CheckUnpackedPackage(const CommandContext& context, const std::string& folder) {
  return CheckerOf(context, TempBase::Find()).CheckUnpacked(folder);
}

void PrintFindings(std::FILE* stream, const PackageCheckResult& result, bool warnings) {
  for (const Finding& finding : result.findings) {
    if (RowOf(finding.kind).severity == Severity::Warning && !warnings) continue;
    std::fputs((FindingLine(finding) + "\n").c_str(), stream);
  }
}

nlohmann::ordered_json FindingsJson(const PackageCheckResult& result) {
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  for (const Finding& finding : result.findings) findings.push_back(FindingJson(finding));
  return findings;
}

CLI::App* CCheckCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand("check",
                                             "List what a package or theme folder would lose or "
                                             "get wrong in the conversion, without converting it");
  command
      ->add_option("input", m_input,
                   "the Norvek package (.zip), or a theme folder (one that holds config.spc)")
      ->required();
  command->add_flag("--json", m_json, "print the findings as one JSON object");
  std::string footer = "Findings:\n";
  for (const FindingRow& row : FindingTable())
    footer += "  " + std::string(SeverityWord(row.severity)) + " [" + std::string(row.name) + "] " +
              std::string(row.summary) + "\n";
  footer +=
      "Exit codes: 0 no errors, 1 errors or the package cannot be read, 2 the command line "
      "is not understood.";
  command->footer(footer);
  return command;
}

int CCheckCommand::Run(const CommandContext& context) {
  std::string input = FileSystem::FullPath(m_input).value_or(m_input);
  CThemeFolder theme;
  std::string package;
  if (!PackageOf(input, theme, package)) {
    PrintError(context.texts, std::nullopt, ZelMessage::kThemeFolderNotPacked, theme.Error());
    return ExitFailed;
  }
  PackageCheckResult result = CheckPackage(context, package);
  if (m_json) {
    nlohmann::ordered_json object;
    object["input"] = input;
    object["result"] = result.readable ? "checked" : "unreadable";
    object["id"] = result.id ? nlohmann::ordered_json(*result.id) : nlohmann::ordered_json();
    object["key"] = result.key;
    object["text"] = result.key.empty() ? "" : context.texts.Text(result.key);
    object["model"] = result.model;
    object["errors"] = result.Count(Severity::Error);
    object["warnings"] = result.Count(Severity::Warning);
    object["findings"] = FindingsJson(result);
    std::fputs(JsonLine(object).c_str(), stdout);
  } else if (!result.readable) {
    PrintError(context.texts, result.id, result.key);
  } else {
    PrintFindings(stdout, result, true);
    std::printf("zel: %s: %zu errors, %zu warnings\n", input.c_str(), result.Count(Severity::Error),
                result.Count(Severity::Warning));
  }
  return result.readable && result.Count(Severity::Error) == 0 ? ExitSuccess : ExitFailed;
}
