// A fresh folder laid out for one watched conversion: the temporary folder, a canary folder
// beside it that no run may touch, the input package and the output folder.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "testing/TempFolder.h"

// The console lines of a run that ends with the error, and of one that succeeds.
std::string FailureLines(int id, const std::string& key);
std::string SuccessLines();

class CRunFolder {
 public:
  // The text of the canary's secret file; it must never show up in any output.
  static constexpr const char* kSecret = "CANARY-SECRET-7c1e04";

  CRunFolder();
  CRunFolder(const CRunFolder&) = delete;
  CRunFolder& operator=(const CRunFolder&) = delete;

  const CTempFolder& Root() const { return m_root; }
  // The run's TEMP; its parent is the root, the canary folder lies beside it.
  std::string Temp() const { return m_root / "temp"; }
  std::string WorkTree() const { return m_root / "temp/ZEL-Temp"; }
  std::string Canary() const { return m_root / "canary"; }
  std::string SecretFile() const { return m_root / "canary/secret.txt"; }
  // A named pipe: a run that opened it for reading would hang there.
  std::string PipeFile() const { return m_root / "canary/pipe"; }
  std::string Package() const { return m_root / "in/package.zip"; }
  std::string OutputFolder() const { return m_root / "out"; }
  std::string Output() const { return m_root / ("out/" + m_outputName); }
  // The file name of the output package in the output folder; "theme.zip" unless changed.
  void SetOutputName(const std::string& name) { m_outputName = name; }
  // Runs start in this folder, which then holds the compiler and the tag files, instead of in
  // the runnable tree.
  void SetToolFolder(const std::string& folder) { m_toolFolder = folder; }

  // Fails the test for a change outside the temporary and the output folder since the last
  // run began, for any file in the temporary folder but the work tree, the lock and the
  // compiler log, for a link anywhere in the temporary folder, and for anything in the output
  // folder but the package.
  void ExpectNothingOutside(const std::string& label) const;
  // Fails the test for every file of the temporary folder, the output folder or the package
  // that holds the secret.
  void ExpectSecretNowhere(const std::string& label) const;

  // Runs ZEL from the runnable tree with this TEMP; past the guard the run is killed.
  ChildEnd Run(const std::vector<std::string>& arguments,
               std::chrono::seconds guard = std::chrono::seconds(120));
  // Runs ZEL on the package into the output, with the options.
  ChildEnd Convert(const std::vector<std::string>& options = {},
                   std::chrono::seconds guard = std::chrono::seconds(120));
  // The ZEL run that Run would start, for a caller that watches it itself; takes the snapshot
  // of what lies outside.
  ProcessRequest Request(const std::vector<std::string>& arguments);
  std::string CaptureFolder() const { return m_root / "capture"; }
  // Where the Windows build's run has its peak working set written.
  std::string PeakFile() const { return m_root / "capture/peak"; }

 private:
  void TakeSnapshot();

  CTempFolder m_root;
  std::string m_outputName = "theme.zip";
  std::string m_toolFolder;
  std::map<std::string, std::string> m_snapshot;
};

// Fails the test unless the run ended by itself with the exit code and exactly these lines on
// standard output and nothing on standard error.
void ExpectRunEnded(const ChildEnd& end, int exitCode, const std::string& out,
                    const std::string& label);
