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
#include "ThemeFolder.h"
#include "ZelRunner.h"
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

// What zel check warns of in the package, one "SUBJECT: TEXT [NAME]" each; its errors show in
// the conversion's own result.
std::vector<std::string> CheckWarnings(const PackageCheckResult& check) {
  std::vector<std::string> warnings;
  for (const Finding& finding : check.findings) {
    const FindingRow& row = RowOf(finding.kind);
    if (row.severity == Severity::Warning)
      warnings.push_back(finding.subject + ": " + finding.text + " [" + std::string(row.name) +
                         "]");
  }
  return warnings;
}

// Draws a converted package beside itself; the picture's path goes into the entry, and what
// could not be drawn into its warnings.
void Picture(const CommandContext& context, CatalogEntry& entry) {
  const PreviewRequest request = CPreviewCommand::RequestFor(context, *entry.output, {});
  CPackagePreview preview;
  const bool drawn = preview.Run(request);
  for (const std::string& warning : preview.Warnings())
    entry.warnings.push_back("preview: " + warning);
  if (drawn) {
    entry.preview = request.picture;
  } else {
    entry.warnings.push_back("preview: " + preview.Error());
  }
}

// Converts one package; none when a stop cut the run short. A Ctrl-C on a terminal reaches
// ZEL too, so a run that ended without converting after a stop counts as cut short: it leaves
// no report line, and a resumed run converts it again. The runner puts an output in place only
// when it is complete, so a run cut short or failed leaves what was at the output as it was.
std::optional<CatalogEntry> ConvertOne(const CommandContext& context, CZelRunner& runner,
                                       const CatalogJob& job, bool preview,
                                       const std::function<bool()>& interrupted) {
  CatalogEntry entry;
  entry.input = job.input;
  // A theme folder that cannot be packed goes to ZEL as it is, which then says it is no zip.
  CThemeFolder theme;
  std::string package;
  if (!PackageOf(job.input, theme, package)) package = job.input;
  entry.inputSha256 = FileDigest::Sha256OfFile(package).value_or("");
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
  entry.warnings = CheckWarnings(*check);
  if (result.converted) {
    entry.output = job.output;
    entry.outputSha256 = FileDigest::Sha256OfFile(job.output);
    if (preview) Picture(context, entry);
  }
  entry.converted = result.converted;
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

void PrintSummary(const CMessageTexts& texts, const CCatalogTally& tally, size_t total, size_t kept,
                  double seconds, unsigned jobs, const std::string& reportPath) {
  CCatalogTally::Counts counts = tally.Now();
  size_t ran = counts.converted + counts.failed;
  std::printf("zel: %zu of %zu packages converted, %zu failed", counts.converted + kept, total,
              counts.failed);
  if (kept > 0) std::printf(" (%zu converted before and kept)", kept);
  std::printf("; %zu run in %.1f s, %.1f a second, with %u jobs\n", ran, seconds,
              seconds > 0 ? ran / seconds : 0.0, jobs);
  if (counts.failed > 0) {
    std::printf("zel: failed, by error:\n");
    for (const auto& [failure, number] : tally.FailedById())
      std::printf("  %6zu  %s\n", number, texts.Describe(failure.first, failure.second).c_str());
  }
  std::vector<std::pair<double, std::string>> slowest = tally.Slowest();
  if (!slowest.empty()) {
    std::printf("zel: slowest:\n");
    for (const auto& [time, input] : slowest) std::printf("  %6.2f s  %s\n", time, input.c_str());
  }
  std::printf("zel: report: %s\n", reportPath.c_str());
}

}  // namespace

void CCatalogConvert::Register(CLI::App& command) {
  command.add_option("-d,--output-dir", m_outputFolder,
                     "convert every package given (a folder: every \"*.zip\" below it) into "
                     "this folder, with the report zel-report.jsonl");
  command.add_option("-j,--jobs", m_jobs, "conversions at once (default: the number of cores)")
      ->check(CLI::PositiveNumber);
  command.add_flag("--resume", m_resume,
                   "keep the packages that the report says converted and that did not change");
}

int CCatalogConvert::Run(const CommandContext& context, const std::vector<std::string>& paths,
                         bool quiet, bool json, bool preview) {
  Clock::time_point begin = Clock::now();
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
  if (!started || !kept.written || !report.Publish()) {
    PrintError(context.texts, std::nullopt, ZelMessage::kReportNotWritten, reportPath);
    return ExitFailed;
  }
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
      std::optional<CatalogEntry> entry = ConvertOne(context, runner, plan.Job(i), preview,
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
      progress.Draw(counts.converted + counts.failed, counts.failed, SecondsSince(begin));
      if (running == 0) break;
      ended.wait_for(lock, kProgressPause);
    }
  }
  double seconds = SecondsSince(begin);

  CCatalogTally::Counts counts = tally.Now();
  size_t unfinished = left - counts.converted - counts.failed;
  if (!quiet && !json)
    PrintSummary(context.texts, tally, plan.Count(), kept.count, seconds, jobs, reportPath);
  std::fflush(stdout);
  if (unfinished > 0)
    PrintError(
        context.texts, std::nullopt, ZelMessage::kCatalogInterrupted,
        std::to_string(unfinished) + " packages not converted; \"zel convert --resume\" goes on");
  if (reportLost)
    PrintError(context.texts, std::nullopt, ZelMessage::kReportNotWritten, reportPath);
  bool allConverted = counts.failed == 0 && unfinished == 0 && !reportLost;
  return allConverted ? ExitSuccess : ExitFailed;
}
