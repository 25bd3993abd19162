// Runs ZEL for one package the way a calling application does, in a private temporary folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleLineReader.h"
#include "MessageTexts.h"
#include "ZelTree.h"

class CPipedProcess;

struct ZelRunRequest {
  std::string input;  // absolute path of the input package
  // Absolute path of the output package. ZEL writes it beside that path, and it is moved there
  // only when ZEL converted it (StagedOutput.h): what is at the path stays as it was otherwise.
  std::string output;
  // Called from the running thread for every heartbeat line of ZEL.
  std::function<void()> onHeartbeat;
  // Called from the running thread when ZEL converted the package, before its work tree is
  // emptied, with the folder into which ZEL unpacked the input package (not counted in the
  // seconds of the run).
  std::function<void(const std::string& unpacked)> onConverted;
};

struct ZelRunResult {
  bool converted = false;
  // The id ZEL gave with its error line; none on success and for zel's own failures.
  std::optional<int64_t> id;
  std::string key;   // ZEL's key, or one of zel's own (ZelMessage)
  std::string text;  // the English text of the key
  double seconds = 0;
  std::optional<int> exitCode;
  std::vector<ConsoleLine> lines;  // every console line ZEL printed
  std::string compilerLog;         // kept when the compiler failed
};

// Each runner has a private temporary folder of its own, made at its first run below the
// temporary base that ZEL itself would choose (TempBase), and removed with the runner or when a
// run is cancelled. Between runs it is emptied down to the folders of ZEL's work tree, which the
// next run takes as they are: making and removing a folder costs more than the files of a small
// package.
class CZelRunner {
 public:
  CZelRunner(CZelTree tree, const CMessageTexts& texts) : m_tree(std::move(tree)), m_texts(texts) {}
  ~CZelRunner();
  CZelRunner(const CZelRunner&) = delete;
  CZelRunner& operator=(const CZelRunner&) = delete;

  // Converts one package; blocks until ZEL has ended. Several runners may run at once, each
  // with its own temporary folder, so that their work trees never meet.
  ZelRunResult Run(const ZelRunRequest& request);
  // Ends a run at once from another thread; the run then reports kCancelled.
  void Cancel();

 private:
  ZelRunResult Finish(ZelRunResult result, std::string_view key) const;
  void ReadLines(CPipedProcess& process, const ZelRunRequest& request, ZelRunResult& result);
  // After a run: the temporary folder emptied down to the work tree's folders, or removed when
  // the run was cancelled or something in it cannot be removed.
  void TidyTemp();
  void RemoveTemp();

  std::optional<std::string> m_temp;

  CZelTree m_tree;
  const CMessageTexts& m_texts;
  std::atomic<bool> m_cancelled{false};
  std::mutex m_lock;  // guards m_process
  CPipedProcess* m_process = nullptr;
};
