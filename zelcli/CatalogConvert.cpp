// A catalog run: the plan, the packages an earlier report already covers, one ZEL per job in
// a private temporary folder, the report written as packages end, the progress and the summary.
#include "CatalogConvert.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "CatalogPlan.h"
#include "CatalogProgress.h"
#include "CatalogReport.h"
#include "CatalogTally.h"
#include "CheckCommand.h"
#include "FileDigest.h"
#include "MessageTexts.h"
#include "PreviewCommand.h"
#include "Report.h"
#include "ResumeIndex.h"
#include "OutputPackage.h"
#include "PackagePreview.h"
#include "ThemeFolder.h"
#include "ZelRunner.h"
#include "platform/BoundedFile.h"
#include "platform/TextCodec.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Interrupt.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressPause = std::chrono::milliseconds(100);

double SecondsSince(Clock::time_point begin) {
  return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Runs work(0) to work(count - 1) on the given number of threads, each index once.
void OnThreads(size_t count, unsigned threads, const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  std::vector<std::jthread> pool;
  for (unsigned t = 0; t < std::min<size_t>(threads, count); ++t)
    pool.emplace_back([&] {
      for (size_t i = next++; i < count; i = next++) work(i);
    });
}

// The packages an earlier run converted and that did not change since.
struct KeptPackages {
  std::vector<bool> kept;  // by position in the plan
  size_t count = 0;
  bool written = true;  // their lines went into the new report
};

// Finds the packages to keep; their lines go into the new report as they are found.
KeptPackages KeptFromEarlierRun(const CCatalogPlan& plan, const std::string& reportPath,
                                unsigned threads, CCatalogReport& report) {
  CResumeIndex index = CResumeIndex::Load(reportPath);
  std::vector<char> kept(plan.Count());  // a byte each, so that threads set them side by side
  std::atomic<bool> written{true};
  OnThreads(plan.Count(), threads, [&](size_t i) {
    CatalogJob job = plan.Job(i);
    std::string line = index.StillConverted(job.input, job.output);
    if (line.empty()) return;
    kept[i] = 1;
    if (!report.AddLine(line)) written = false;
  });
  return {std::vector<bool>(kept.begin(), kept.end()),
          static_cast<size_t>(std::count(kept.begin(), kept.end(), 1)), written};
}

// Draws a converted package beside itself; the picture's path goes into the entry, and what
// could not be drawn into its preview warnings.
void Picture(const CommandContext& context, CatalogEntry& entry) {
  const PreviewRequest request = CPreviewCommand::RequestFor(context, *entry.output, {});
  CPackagePreview preview;
  const bool drawn = preview.Run(request);
  entry.previewWarnings = preview.Warnings();
  if (drawn) {
    entry.preview = request.picture;
  } else {
    entry.previewWarnings.push_back(preview.Error());
  }
}

// Converts one package; none when a stop cut the run short. A Ctrl-C on a terminal reaches
// ZEL too, so a run that ended without converting after a stop counts as cut short: it leaves
// no report line, and a resumed run converts it again. The runner puts an output in place only
// when it is complete, so a run cut short or failed leaves what was at the output as it was.
std::optional<CatalogEntry> ConvertOne(const CommandContext& context, CZelRunner& runner,
                                       const CatalogJob& job,
                                       const CCatalogConvert::Options& options,
                                       const std::function<bool()>& interrupted) {
  CatalogEntry entry;
  entry.input = job.input;
  if (SkipConvertedPackage(context.texts, entry)) {
    entry.inputSha256 = FileDigest::Sha256OfFile(job.input).value_or("");
    return entry;
  }
  // A theme folder that cannot be packed fails with the reason; ZEL never sees it.
  CThemeFolder theme;
  std::string package;
  if (!PackageOf(job.input, theme, package)) {
    entry.outcome = CatalogEntry::Outcome::Failed;
    entry.key = std::string(ZelMessage::kThemeFolderNotPacked);
    entry.text = context.texts.Text(entry.key) + ": " + theme.Error();
    return entry;
  }
  entry.inputSha256 = ConvertsFromSha256(job.input, &theme).value_or("");
  // A converted package is checked in the folder ZEL unpacked it into, so that it is unpacked
  // once; a package that failed is unpacked for its check alone.
  std::optional<PackageCheckResult> check;
  ZelRunResult result = runner.Run({package, job.output, {}, [&](const std::string& unpacked) {
                                      check = CheckUnpackedPackage(context, unpacked);
                                    }});
  if (!result.converted) {
    if (interrupted()) return std::nullopt;
    check = CheckPackage(context, package);
  }
  PutFindings(entry, *check, options.accepted);
  if (result.converted) {
    entry.output = job.output;
    entry.outputSha256 = FileDigest::Sha256OfFile(job.output);
    if (options.preview) Picture(context, entry);
  }
  entry.outcome = result.converted ? CatalogEntry::Outcome::Converted : CatalogEntry::Outcome::Failed;
  entry.id = result.id;
  entry.key = result.key;
  entry.text = result.text;
  entry.seconds = result.seconds;
  return entry;
}

// One whole line on standard output, never mixed with another thread's; false when it cannot
// be written (the reader of a pipe has gone).
bool PrintLine(const std::string& line) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  return std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

// The summary: what converted and what failed, the packages by name where something went
// wrong, the slowest (not when quiet) and the report.
void PrintSummary(const CMessageTexts& texts, const CCatalogTally& tally, size_t total, size_t kept,
                  double seconds, unsigned jobs, const std::string& reportPath, bool quiet) {
  CCatalogTally::Counts counts = tally.Now();
  size_t ran = counts.converted + counts.failed;
  size_t packages = total - counts.skipped;
  std::printf("zel: %zu of %s converted, %zu failed", counts.converted + kept,
              Counted(packages, "package", "packages").c_str(), counts.failed);
  if (kept > 0) std::printf(" (%zu converted before and kept)", kept);
  std::printf("; %zu run in %.1f s, %.1f a second, with %s\n", ran, seconds,
              seconds > 0 ? ran / seconds : 0.0, Counted(jobs, "job", "jobs").c_str());
  if (counts.skipped > 0)
    std::printf("zel: %s skipped: converted by zel before (\"*-qtheme.zip\"), left as %s\n",
                Counted(counts.skipped, "package", "packages").c_str(),
                counts.skipped == 1 ? "it is" : "they are");
  if (counts.withWarnings > 0)
    std::printf("zel: %s converted with warnings; the report has them\n",
                Counted(counts.withWarnings, "package", "packages").c_str());
  PrintNamedPackages(texts, tally, "failed");
  std::vector<std::pair<double, std::string>> slowest = tally.Slowest();
  if (!slowest.empty() && !quiet) {
    std::printf("zel: slowest:\n");
    for (const auto& [time, input] : slowest) std::printf("  %6.2f s  %s\n", time, input.c_str());
  }
  std::printf("zel: report: %s\n", reportPath.c_str());
}

// The argument as the shell reads it back: as it is when it is plain, else in single quotes.
std::string ShellWord(const std::string& word) {
  bool plain = !word.empty() && word.find_first_not_of(
                                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "0123456789-_./=:,+@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The earlier report moves to the first free "zel-report.N.jsonl" beside it, never over a file
// that is there (one that comes between the look and the move included). The name it now has;
// empty when there was none; none when it is there and cannot be moved.
std::optional<std::string> SetAsideEarlierReport(const std::string& reportPath) {
  if (!FileSystem::Exists(reportPath)) return std::string();
  std::string stem = reportPath.substr(0, reportPath.size() - std::string(".jsonl").size());
  for (unsigned n = 1; n < 100000; ++n) {
    std::string aside = stem + "." + std::to_string(n) + ".jsonl";
    if (FileSystem::Exists(aside)) continue;
    if (FileSystem::MoveToNewName(reportPath, aside)) return aside;
    if (!FileSystem::Exists(aside)) return std::nullopt;
  }
  return std::nullopt;
}

bool IsConvertedPackage(const std::string& path) {
  std::string name = TextCodec::AsciiLower(HostPath::FileNameOf(path));
  if (!name.ends_with("-qtheme.zip")) return false;
  std::optional<std::string> bytes = BoundedFile::ReadAll(path, CPackagePreview::kMaxPackageBytes);
  COutputPackage package;
  std::string error;
  if (!bytes || !package.Read(*bytes, error) || !package.Skin(error)) return false;
  for (const COutputPackage::Entry& entry : package.Entries())
    if (TextCodec::AsciiLower(entry.name) == "config.spc") return false;
  return true;
}

}  // namespace

bool SkipConvertedPackage(const CMessageTexts& texts, CatalogEntry& entry) {
  if (!IsConvertedPackage(entry.input)) return false;
  entry.outcome = CatalogEntry::Outcome::Skipped;
  entry.key = std::string(ZelMessage::kConvertedPackage);
  entry.text = texts.Text(entry.key);
  return true;
}

void CCatalogConvert::Register(CLI::App& command) {
  m_command = &command;
  command
      .add_option("-d,--output-dir", m_outputFolder,
                  "convert every package given (a folder: every \"*.zip\" below it) into "
                  "this folder, with the report zel-report.jsonl")
      ->type_name("DIR");
  AddJobsOption(command, m_jobs, "conversions (with --output-dir)");
  command.add_flag("--resume", m_resume,
                   "with --output-dir: keep the packages that the report says converted and that "
                   "did not change");
}

std::string CCatalogConvert::CatalogOptionAlone() const {
  if (Wanted()) return "";
  if (m_command->count("--jobs") > 0) return "--jobs";
  if (m_resume) return "--resume";
  return "";
}

std::string CCatalogConvert::ResumeCommand(const std::vector<std::string>& paths,
                                           const std::string& outputFolder,
                                           const Options& options) const {
  std::string command = "zel convert --resume --output-dir " + ShellWord(outputFolder);
  if (m_jobs > 0) command += " --jobs " + std::to_string(m_jobs);
  if (options.preview) command += " --preview";
  if (options.json) command += " --json";
  if (options.quiet) command += " --quiet";
  for (const std::string& name : options.accepted) command += " --accept " + ShellWord(name);
  command += " --";
  for (const std::string& path : paths)
    command += " " + ShellWord(FileSystem::FullPath(path).value_or(path));
  return command;
}

int CCatalogConvert::Run(const CommandContext& context, const std::vector<std::string>& paths,
                         const Options& options) {
  Clock::time_point begin = Clock::now();
  const bool quiet = options.quiet;
  const bool json = options.json;
  // A link to a folder is that folder, as the plan takes it.
  std::string outputFolder =
      FileSystem::RealPath(m_outputFolder, FileSystem::LastName::Followed).value_or(m_outputFolder);
  CCatalogPlan plan;
  if (!plan.Make(paths, outputFolder)) {
    std::string about;
    for (const std::string& path : plan.ErrorPaths()) about += (about.empty() ? "" : ", ") + path;
    PrintError(context.texts, std::nullopt, plan.ErrorKey(), about);
    return ExitFailed;
  }
  std::string reportPath = HostPath::Join(outputFolder, CCatalogReport::kFileName);
  if (!FileSystem::CreateFolderPath(outputFolder)) {
    PrintError(context.texts, std::nullopt, ZelMessage::kReportNotWritten, reportPath);
    return ExitFailed;
  }
  unsigned jobs = m_jobs > 0 ? m_jobs : std::max(1u, std::thread::hardware_concurrency());

  CCatalogReport report;
  KeptPackages kept;
  bool started = report.Start(reportPath);
  if (started && m_resume) kept = KeptFromEarlierRun(plan, reportPath, jobs, report);
  // A plain run starts a new report and keeps the earlier one under a name of its own.
  // An earlier report that cannot be set aside stops the run: publishing would replace it.
  std::optional<std::string> setAside = std::string();
  if (started && kept.written && !m_resume) setAside = SetAsideEarlierReport(reportPath);
  if (!started || !kept.written || !setAside || !report.Publish()) {
    PrintError(context.texts, std::nullopt, ZelMessage::kReportNotWritten, reportPath);
    return ExitFailed;
  }
  if (!setAside->empty() && !json)
    std::printf("zel: the earlier report is kept as %s\n", setAside->c_str());
  kept.kept.resize(plan.Count());
  size_t left = plan.Count() - kept.count;
  CInterruptCatch interrupts;
  // A closed standard output stops the run as an interrupt does.
  std::atomic<bool> outputClosed{false};
  auto stopAsked = [&] { return interrupts.Requested() || outputClosed; };
  std::atomic<bool> stopping{false};
  std::atomic<bool> reportLost{false};
  CCatalogTally tally;
  std::vector<std::unique_ptr<CZelRunner>> runners;
  for (unsigned j = 0; j < std::min<size_t>(jobs, left); ++j)
    runners.push_back(std::make_unique<CZelRunner>(context.tree, context.texts));
  std::mutex endedLock;
  std::condition_variable ended;  // a package or a worker ended
  size_t running = runners.size();

  // One worker per runner takes the next job until none is left or a stop was asked for.
  std::atomic<size_t> next{0};
  auto convert = [&](CZelRunner& runner) {
    for (size_t i = next++; i < plan.Count() && !stopping; i = next++) {
      if (kept.kept[i]) continue;
      std::optional<CatalogEntry> entry = ConvertOne(context, runner, plan.Job(i), options,
                                                     [&] { return stopping || stopAsked(); });
      if (!entry) break;
      if (!report.Add(*entry)) reportLost = true;
      if (json && !outputClosed && !PrintLine(CatalogEntryLine(*entry))) outputClosed = true;
      tally.Add(*entry);
      ended.notify_one();
    }
    std::lock_guard<std::mutex> guard(endedLock);
    --running;
    ended.notify_one();
  };

  {
    CCatalogProgress progress(!quiet && !json, left);
    std::vector<std::jthread> workers;
    for (auto& runner : runners) workers.emplace_back(convert, std::ref(*runner));
    std::unique_lock<std::mutex> lock(endedLock);
    for (;;) {
      if (stopAsked() && !stopping.exchange(true))
        for (auto& runner : runners) runner->Cancel();
      CCatalogTally::Counts counts = tally.Now();
      progress.Draw(counts.Ended(), counts.failed, SecondsSince(begin));
      if (running == 0) break;
      ended.wait_for(lock, kProgressPause);
    }
  }
  double seconds = SecondsSince(begin);

  CCatalogTally::Counts counts = tally.Now();
  size_t unfinished = left - counts.Ended();
  bool wrong = counts.failed > 0 || counts.withErrors > 0 || unfinished > 0 || reportLost;
  if (!json && (!quiet || wrong))
    PrintSummary(context.texts, tally, plan.Count(), kept.count, seconds, jobs, reportPath, quiet);
  std::fflush(stdout);
  if (reportLost)
    PrintError(context.texts, std::nullopt, ZelMessage::kReportNotWritten, reportPath);
  if (unfinished > 0) {
    PrintError(context.texts, std::nullopt, ZelMessage::kCatalogInterrupted,
               Counted(unfinished, "package", "packages") + " not converted; to go on, run:\n  " +
                   ResumeCommand(paths, outputFolder, options));
    return ExitStopped;
  }
  if (counts.failed > 0 || reportLost) return ExitFailed;
  if (counts.withErrors > 0) {
    PrintError(context.texts, std::nullopt, ZelMessage::kErrorsNotAccepted,
               Counted(counts.withErrors, "package", "packages"));
    return ExitErrorFindings;
  }
  return ExitSuccess;
}
