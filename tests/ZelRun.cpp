// Runs the ZEL program of the runnable tree with its own temporary folder.
#include "ZelRun.h"

#include <gtest/gtest.h>

// Turns a ZelRun into a process request by filling empty fields with the runnable tree's defaults,
// then adapts it to the build under test; the other helpers run such requests and check or parse
// what comes back.
ProcessRequest ZelRequest(const ZelRun& run, const std::string& peakFile) {
  ProcessRequest request;
  request.program = run.program.empty() ? ZelProgram() : run.program;
  request.arguments = run.arguments;
  request.workFolder = run.workFolder.empty() ? DistFolder() : run.workFolder;
  request.environment = run.environment;
  // emplace leaves an existing entry alone, so a TEMP in the environment map, even one that
  // removes the variable, wins over temp.
  if (!run.temp.empty()) request.environment.emplace("TEMP", run.temp);
  return RequestForBuildUnderTest(request, peakFile);
}

ProcessResult RunDistProgram(const std::string& name, const std::vector<std::string>& arguments) {
  return RunProcess(RequestForBuildUnderTest({DistFolder() + "/" + name, arguments, "", {}}));
}

ProcessResult RunZel(const ZelRun& run) { return RunProcess(ZelRequest(run)); }

nlohmann::json SkinFields(const CTempFolder& scratch, const std::string& skinBytes) {
  std::string skin = scratch.WriteFile("skin.bar", skinBytes);
  ProcessResult dump = RunDistProgram("themec.exe", {"--dump", skin});
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  // With exceptions turned off, broken output gives a discarded value, which is not an object and
  // so ends as null.
  nlohmann::json parsed = nlohmann::json::parse(dump.out, nullptr, false);
  return parsed.is_object() ? parsed["fields"] : nlohmann::json();
}

std::string ConsoleLine(const std::string& prefix, int code, const std::string& text) {
  return prefix + std::to_string(code) + ":" + text + "\n\r";
}

void ExpectRun(const ProcessResult& result, int exitCode, const std::string& out,
               const std::string& label) {
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(result.started) << label;
  ASSERT_TRUE(result.exited) << label << ": ended by signal " << result.signal;
  EXPECT_EQ(result.exitCode, exitCode) << label;
  EXPECT_EQ(result.out, out) << label;
  EXPECT_EQ(result.err, "") << label;
}
