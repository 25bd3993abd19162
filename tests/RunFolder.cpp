// A fresh folder laid out for one watched conversion.
#include "RunFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "TreeListing.h"
#include "ZelRun.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// Lays out the folders of one conversion, starts ZEL in them and checks afterwards what it left
// behind. Convert builds the arguments for Run, and Run gets its process from Request, which first
// records the tree outside the run's own folders. ExpectNothingOutside compares against that
// record, so it needs a Request, Run or Convert before it. The expectation methods only read the
// tree and report through gtest, with the label naming the run.
std::string Listed(const std::vector<std::string>& paths) {
  std::string text;
  for (const auto& path : paths) text += "\n  " + path;
  return text;
}

}  // namespace

std::string FailureLines(int id, const std::string& key) {
  return ConsoleLine("INFO:", 0, "ZEL_MSG_Started") + ConsoleLine("ERRO:", id, key) +
         ConsoleLine("_END:", 24, "ZEL_MSG_Conversion_failed");
}

std::string SuccessLines() {
  return ConsoleLine("INFO:", 0, "ZEL_MSG_Started") +
         ConsoleLine("_END:", 0, "ZEL_MSG_Conversion_succesful");
}

CRunFolder::CRunFolder() {
  for (const char* folder : {"temp", "canary", "in", "out", "capture"})
    fs::create_directories(m_root / folder);
  m_root.WriteFile("canary/secret.txt", kSecret);
  ::mkfifo(PipeFile().c_str(), 0644);
}

void CRunFolder::TakeSnapshot() {
  // The input folder stays in the record, so a run that alters its own package is noticed too.
  m_snapshot = DescribeTree(m_root.Path(), {"temp", "out", "capture"});
}

void CRunFolder::ExpectNothingOutside(const std::string& label) const {
  // The skipped list must match the one in TakeSnapshot, or the two listings would differ without
  // any change.
  EXPECT_EQ(DescribeTree(m_root.Path(), {"temp", "out", "capture"}), m_snapshot)
      << label << ": something outside the work tree changed";
  std::vector<std::string> strays;
  const std::set<std::string> allowed = {"ZEL-Temp", "ZEL-Temp.lock", "ZEL_log.txt"};
  // Looks at direct children only: what lies inside ZEL-Temp is free, except for links, which are
  // searched for at every depth below.
  for (const auto& entry : fs::directory_iterator(Temp())) {
    if (allowed.count(entry.path().filename().string()) == 0) strays.push_back(entry.path());
  }
  for (const auto& entry : fs::directory_iterator(OutputFolder())) {
    if (entry.path() != Output()) strays.push_back(entry.path());
  }
  EXPECT_TRUE(strays.empty()) << label << ": files that no run should make:" << Listed(strays);
  std::vector<std::string> links = SymbolicLinksBelow(Temp());
  EXPECT_TRUE(links.empty()) << label << ": links in the temporary folder:" << Listed(links);
}

void CRunFolder::ExpectSecretNowhere(const std::string& label) const {
  std::vector<std::string> holders = FilesHolding(Temp(), kSecret);
  // The package is searched entry by entry, because compression can hide the text from a search of
  // the zip's raw bytes.
  for (const auto& entry : ReadZipFixture(Output())) {
    if (entry.bytes.find(kSecret) != std::string::npos ||
        entry.bytes.find(Utf16Le(kSecret)) != std::string::npos)
      holders.push_back(Output() + ":" + entry.name);
  }
  EXPECT_TRUE(holders.empty()) << label << ": the secret was read into" << Listed(holders);
}

ProcessRequest CRunFolder::Request(const std::vector<std::string>& arguments) {
  // Whatever the caller changes outside after this point counts as the run's doing.
  TakeSnapshot();
  ZelRun run;
  run.arguments = arguments;
  run.temp = Temp();
  run.workFolder = m_toolFolder;
  return ZelRequest(run, PeakFile());
}

ChildEnd CRunFolder::Run(const std::vector<std::string>& arguments, std::chrono::seconds guard) {
  // A peak left by an earlier run in this folder could otherwise be taken for this one's.
  fs::remove(PeakFile());
  CChildProcess child(Request(arguments), CaptureFolder());
  ChildEnd end = child.Wait(guard);
  // Under wine the run is no descendant that this process waits for; its parent measured it.
  if (TestsWindowsBuild()) end.peakResidentKiB = std::atol(ReadFileBytes(PeakFile()).c_str());
  return end;
}

ChildEnd CRunFolder::Convert(const std::vector<std::string>& options, std::chrono::seconds guard) {
  std::vector<std::string> arguments = {Package(), Output()};
  // Options follow the two paths: {"-c"} gives package, output, "-c".
  arguments.insert(arguments.end(), options.begin(), options.end());
  return Run(arguments, guard);
}

void ExpectRunEnded(const ChildEnd& end, int exitCode, const std::string& out,
                    const std::string& label) {
  // A failed ASSERT leaves only this function, and the calling test goes on. The order matters, as
  // the exit code means something only for a run that started and exited by itself.
  ASSERT_TRUE(end.result.started) << label;
  ASSERT_FALSE(end.timedOut) << label << ": the run hung and was killed";
  ASSERT_TRUE(end.result.exited) << label << ": ended by signal " << end.result.signal;
  EXPECT_EQ(end.result.exitCode, exitCode) << label;
  EXPECT_EQ(end.result.out, out) << label;
  EXPECT_EQ(end.result.err, "") << label;
}
