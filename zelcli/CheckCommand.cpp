// "zel check": the findings of one package or of a catalog, in words or as JSON lines.
#include "CheckCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "CatalogConvert.h"
#include "CatalogPlan.h"
#include "CatalogTally.h"
#include "FileDigest.h"
#include "MessageTexts.h"
#include "Report.h"
#include "ThemeFolder.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/TempBase.h"

namespace {

// Checks packages without converting them and reports the findings as text or JSON lines, with
// helpers for options, findings and exit codes that work on a CatalogEntry. Run turns the
// arguments into a list of inputs, and worker threads take indexes from it and call CheckOne. Each
// result goes under one lock into the tally, the exit code and a waiting map, from which it is
// printed in input order. An interrupt or a closed JSON output stops the workers from starting
// further packages.
CPackageCheck CheckerOf(const CommandContext& context, const TempBaseChoice& base) {
  return CPackageCheck(context.tree.ConvTagFolder(), base.path);
}

bool IsErrorName(const std::string& name) {
  for (const FindingRow& row : FindingTable())
    if (row.name == name) return row.severity == Severity::Error;
  return false;
}

// Why a name given to --accept is refused; empty when it names an error finding.
std::string AcceptRefusal(const std::string& name) {
  // The list of errors is gathered in the same pass, as every refusal ends with it.
  std::string errors;
  bool known = false;
  for (const FindingRow& row : FindingTable()) {
    known = known || row.name == name;
    if (row.severity == Severity::Error) errors += (errors.empty() ? "" : ", ") + std::string(row.name);
  }
  if (IsErrorName(name)) return "";
  std::string why = known ? "\"" + name + "\" is a warning, which never fails a command"
                          : "\"" + name + "\" is no finding";
  return why + "; the errors that can be accepted are " + errors;
}

using Clock = std::chrono::steady_clock;

// One package checked: its result, and what it says in words.
struct Checked {
  // Filled for JSON output, the tally and the exit code, whichever form is printed.
  CatalogEntry entry;
  std::string words;
};

// Checks one package. In words: its findings and its counts, or why it cannot be read; a
// package of a catalog that has no findings says nothing, the summary counts it.
Checked CheckOne(const CommandContext& context, const std::string& input,
                 const std::vector<std::string>& accepted, bool many) {
  Clock::time_point begin = Clock::now();
  Checked checked;
  CatalogEntry& entry = checked.entry;
  entry.command = "check";
  entry.input = input;
  // An input without a digest gets an empty text. For a theme folder the value is replaced further
  // down, once the folder is packed.
  entry.inputSha256 = FileDigest::Sha256OfFile(input).value_or("");
  // Applies to catalogs only: a package named alone is checked even if zel made it.
  if (many && SkipConvertedPackage(context.texts, entry)) return checked;
  // A theme folder is checked as the zip of its contents.
  CThemeFolder theme;
  std::string package;
  // Sets package to the path to check. For a theme folder that differs from the input, which the
  // code below uses to tell the two cases apart.
  if (!PackageOf(input, theme, package)) {
    entry.outcome = CatalogEntry::Outcome::Unreadable;
    entry.key = std::string(ZelMessage::kThemeFolderNotPacked);
    entry.text = context.texts.Text(entry.key);
    checked.words = ErrorLine(context.texts, std::nullopt, entry.key, theme.Error());
    return checked;
  }
  if (package != input) entry.inputSha256 = ConvertsFromSha256(input, &theme).value_or("");
  PackageCheckResult check = CheckPackage(context, package);
  // Unreadable is an outcome of its own, which ExitCodeOf turns into a failure whatever the
  // findings say.
  entry.outcome = check.readable ? CatalogEntry::Outcome::Checked : CatalogEntry::Outcome::Unreadable;
  entry.id = check.id;
  entry.key = check.key;
  entry.text = check.key.empty() ? "" : context.texts.Text(check.key);
  PutFindings(entry, check, accepted);
  entry.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // The findings come first, with their places: of an unreadable package they say where it broke.
  const std::string folder = package != input ? input : "";
  if (!check.readable) {
    for (const Finding& finding : check.findings)
      checked.words += FindingLine(finding, folder) + "\n";
    // In a catalog the error line has to name its package; for a single one the user already knows
    // it.
    checked.words += ErrorLine(context.texts, entry.id, entry.key, many ? input : "");
  } else if (!many || !check.findings.empty()) {
    for (const Finding& finding : check.findings)
      checked.words += FindingLine(finding, folder) + "\n";
    checked.words += "zel: " + input + ": " + FindingCounts(entry) + "\n";
  }
  return checked;
}

// The summary of a catalog's check: the packages checked, those with errors and those that
// cannot be read, by name.
void PrintCheckSummary(const CMessageTexts& texts, const CCatalogTally& tally, size_t total) {
  // The tally counts checked packages as converted, those with errors included, so these are
  // subtracted. In a finished run of 10 with 2 skipped, 7 converted, 3 of them with errors, and 1
  // failed, it says 8 checked: 4 without errors, 3 with, 1 unreadable.
  CCatalogTally::Counts counts = tally.Now();
  std::printf("zel: %s checked: %zu without errors, %zu with errors, %zu cannot be read\n",
              Counted(total - counts.skipped, "package", "packages").c_str(),
              counts.converted - counts.withErrors, counts.withErrors, counts.failed);
  if (counts.skipped > 0)
    std::printf("zel: %s skipped: converted by zel before (\"*-qtheme.zip\")\n",
                Counted(counts.skipped, "package", "packages").c_str());
  PrintNamedPackages(texts, tally, "cannot be read");
}

}  // namespace

PackageCheckResult CheckPackage(const CommandContext& context, const std::string& package) {
  TempBaseChoice base = TempBase::Find();
  // Reported through the result's key like any other failure, so callers need no separate path for
  // it.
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

void PrintFindings(std::FILE* stream, const PackageCheckResult& result, bool warnings,
                   const std::string& input) {
  // Worked out from the input itself, because the result does not say whether it came from a
  // folder.
  const std::string folder = CThemeFolder::IsTheme(input) ? input : "";
  for (const Finding& finding : result.findings) {
    if (RowOf(finding.kind).severity == Severity::Warning && !warnings) continue;
    std::fputs((FindingLine(finding, folder) + "\n").c_str(), stream);
  }
}

void AddAcceptOption(CLI::App& command, std::vector<std::string>& names) {
  // Each --accept takes exactly one name; otherwise the list option would swallow the package
  // paths that follow it. The validator's text is the error shown, and empty text means the name
  // is good.
  command
      .add_option("--accept", names,
                  "accept the error finding NAME: it no longer fails the command (repeatable)")
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& name) { return AcceptRefusal(name); }, "", "finding"));
}

CLI::Option* AddJobsOption(CLI::App& command, unsigned& jobs, const std::string& what) {
  return command.add_option("-j,--jobs", jobs, what + " at once (default: the number of cores)")
      ->type_name("N")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            // Checked as text before the conversion: at most six digits keeps stoul in range, and
            // a sign is refused. So "8" passes, while "0", "-1" and "1000000" do not.
            bool digits = !value.empty() && value.size() <= 6 &&
                          std::all_of(value.begin(), value.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
            if (digits && std::stoul(value) >= 1) return "";
            return "\"" + value + "\" is no number of jobs; give a whole number from 1";
          },
          "", "jobs"));
}

// Replaces the findings already in the entry, but leaves its model alone when the check gave none.
void PutFindings(CatalogEntry& entry, const PackageCheckResult& check,
                 const std::vector<std::string>& accepted) {
  if (!check.model.empty()) entry.model = check.model;
  entry.findings = nlohmann::ordered_json::array();
  for (const Finding& finding : check.findings) {
    nlohmann::ordered_json object = FindingJson(finding);
    const FindingRow& row = RowOf(finding.kind);
    // Only errors are ever marked, so a warning cannot carry "accepted", and FindingCounts can
    // count the marks as accepted errors.
    if (row.severity == Severity::Error &&
        std::find(accepted.begin(), accepted.end(), row.name) != accepted.end())
      object["accepted"] = true;
    entry.findings.push_back(std::move(object));
  }
}

int ExitCodeOf(const CatalogEntry& entry) {
  // Comes first: a package that failed gives ExitFailed even when it also has unaccepted errors.
  if (entry.outcome == CatalogEntry::Outcome::Failed ||
      entry.outcome == CatalogEntry::Outcome::Unreadable)
    return ExitFailed;
  return entry.UnacceptedErrors().empty() ? ExitSuccess : ExitErrorFindings;
}

// Accepted errors stay in the total and are shown in brackets, as in "3 errors (1 accepted), 2
// warnings".
std::string FindingCounts(const CatalogEntry& entry) {
  size_t errors = entry.Count("error");
  size_t accepted = 0;
  for (const auto& finding : entry.findings)
    if (finding.value("accepted", false)) ++accepted;
  std::string text = Counted(errors, "error", "errors");
  if (accepted > 0) text += " (" + std::to_string(accepted) + " accepted)";
  return text + ", " + Counted(entry.Count("warning"), "warning", "warnings");
}

// The options write straight into this object's members, so it must outlive the parsing.
CLI::App* CCheckCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "check", "List what packages and theme folders would lose or get wrong in the conversion, "
               "without converting them");
  command
      ->add_option("IN", m_paths,
                   "the Norvek packages (.zip) and theme folders (folders that hold config.spc), "
                   "and other folders: every \"*.zip\" and theme folder below them")
      ->required();
  command->add_flag("--json", m_json, "print the result of each package as one JSON line");
  AddJobsOption(*command, m_jobs, "checks");
  AddAcceptOption(*command, m_accepted);
  // Built from the same table that validates --accept, so the help lists each name the option can
  // know.
  std::string footer = "Findings:\n";
  for (const FindingRow& row : FindingTable())
    footer += "  " + std::string(SeverityWord(row.severity)) + " [" + std::string(row.name) + "] " +
              std::string(row.summary) + "\n";
  footer += ExitCodesText();
  command->footer(footer);
  return command;
}

int CCheckCommand::Run(const CommandContext& context) {
  // A single package or theme folder is checked as it is named, whatever its name ends with.
  std::vector<std::string> inputs;
  // A folder that is itself a theme is one package; any other folder is searched for packages.
  const bool catalogFolder = m_paths.size() == 1 && FileSystem::IsFolder(m_paths[0]) &&
                             !CThemeFolder::IsTheme(m_paths[0]);
  if (m_paths.size() == 1 && !catalogFolder) {
    // Falls back to the path as typed when no full path can be made.
    inputs.push_back(FileSystem::FullPath(m_paths[0]).value_or(m_paths[0]));
  } else {
    CCatalogPlan plan;
    // A plan that cannot be made ends the command before any package is checked.
    if (!plan.Make(m_paths, "")) {
      std::string about;
      for (const std::string& path : plan.ErrorPaths()) about += (about.empty() ? "" : ", ") + path;
      PrintError(context.texts, std::nullopt, plan.ErrorKey(), about);
      return ExitFailed;
    }
    for (size_t i = 0; i < plan.Count(); ++i) inputs.push_back(plan.Job(i).input);
  }
  // True even for a folder that holds a single package, so output has the catalog form whatever
  // the folder contains.
  const bool many = inputs.size() > 1 || m_paths.size() > 1 || catalogFolder;

  CInterruptCatch interrupts;
  // hardware_concurrency may return 0 when the number is unknown, so at least one job is forced.
  unsigned jobs = m_jobs > 0 ? m_jobs : std::max(1u, std::thread::hardware_concurrency());
  // Results are printed in the order of the packages, each as soon as those before it are.
  std::mutex lock;
  // Results that ended ahead of their turn, by index; printed is the index due next.
  std::map<size_t, Checked> waiting;
  size_t printed = 0;
  bool outputClosed = false;
  CCatalogTally tally;
  int code = ExitSuccess;
  // Called by the workers. If package 2 ends first it waits; when 0 ends, 0 is printed; when 1
  // ends, 1 and 2 follow together.
  auto ended = [&](size_t index, Checked checked) {
    std::lock_guard<std::mutex> guard(lock);
    tally.Add(checked.entry);
    code = WorseExit(code, ExitCodeOf(checked.entry));
    waiting.emplace(index, std::move(checked));
    for (auto at = waiting.find(printed); at != waiting.end(); at = waiting.find(printed)) {
      const Checked& shown = at->second;
      if (m_json) {
        std::string line = CatalogEntryLine(shown.entry);
        // Flushing each line is what lets a closed pipe show up early. Once set, the flag stays
        // and no more lines are written.
        outputClosed = outputClosed || std::fputs(line.c_str(), stdout) < 0 || std::fflush(stdout) != 0;
      } else {
        bool unreadable = shown.entry.outcome == CatalogEntry::Outcome::Unreadable;
        std::fputs(shown.words.c_str(), unreadable ? stderr : stdout);
      }
      // Ends the life of what shown refers to, so it must come after the printing.
      waiting.erase(at);
      ++printed;
    }
  };
  std::atomic<size_t> next{0};
  // Locks because ended writes outputClosed from other threads. It must not be called from inside
  // ended, as the mutex is not recursive.
  auto stopAsked = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return interrupts.Requested() || outputClosed;
  };
  {
    // The jthreads join at the end of this block, so the code after it reads printed, code and the
    // tally with no worker running.
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < std::min<size_t>(jobs, inputs.size()); ++t)
      workers.emplace_back([&] {
        // The atomic step gives each index to one worker. A stop is noticed between packages, so
        // one already begun is finished and reported.
        for (size_t i = next++; i < inputs.size() && !stopAsked(); i = next++)
          ended(i, CheckOne(context, inputs[i], m_accepted, many));
      });
  }
  // Brings out the buffered results before messages go to standard error.
  std::fflush(stdout);
  size_t unfinished = inputs.size() - printed;
  // Left out with --json, so that standard output holds nothing but JSON lines.
  if (many && !m_json) PrintCheckSummary(context.texts, tally, inputs.size());
  if (unfinished > 0) {
    PrintError(context.texts, std::nullopt, ZelMessage::kCheckInterrupted,
               Counted(unfinished, "package", "packages") + " not checked");
    // A run that stopped early says so, whatever code the packages checked so far had earned.
    return ExitStopped;
  }
  return code;
}
