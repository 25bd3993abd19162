// Runs the ZEL program of the runnable tree with its own temporary folder.
#include "ZelRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

std::string DistFolder() {
  if (const char* dist = std::getenv("ZEL_DIST_DIR"); dist != nullptr && *dist != '\0') return dist;
  return ZEL_DIST_DIR;
}

std::string ZelProgram() { return DistFolder() + "/ZEL"; }

ProcessRequest ZelRequest(const ZelRun& run) {
  ProcessRequest request;
  request.program = run.program.empty() ? ZelProgram() : run.program;
  request.arguments = run.arguments;
  request.workFolder = run.workFolder.empty() ? DistFolder() : run.workFolder;
  request.environment = run.environment;
  if (!run.temp.empty()) request.environment.emplace("TEMP", run.temp);
  return request;
}

ProcessResult RunZel(const ZelRun& run) { return RunProcess(ZelRequest(run)); }

std::string ConsoleLine(const std::string& prefix, int code, const std::string& text) {
  return prefix + std::to_string(code) + ":" + text + "\n\r";
}

void ExpectRun(const ProcessResult& result, int exitCode, const std::string& out,
               const std::string& label) {
  ASSERT_TRUE(result.started) << label;
  ASSERT_TRUE(result.exited) << label << ": ended by signal " << result.signal;
  EXPECT_EQ(result.exitCode, exitCode) << label;
  EXPECT_EQ(result.out, out) << label;
  EXPECT_EQ(result.err, "") << label;
}
