// Runs the ZEL program of the runnable tree the way a calling application does.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "BuildUnderTest.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"

struct ZelRun {
  std::vector<std::string> arguments;
  // The value of TEMP; a fresh folder per test, so that runs never share a work tree.
  std::string temp;
  // The current folder of the run; the runnable tree when empty.
  std::string workFolder;
  // The program; ZEL of the runnable tree when empty.
  std::string program;
  // Further variables: a value sets one, none removes it.
  std::map<std::string, std::optional<std::string>> environment;
};

// What RunZel starts, for a caller that watches the run itself: ZEL of the build under test,
// the paths among the arguments and TEMP in the form that build takes them. The peak file is
// that of RequestForBuildUnderTest.
ProcessRequest ZelRequest(const ZelRun& run, const std::string& peakFile = "");
ProcessResult RunZel(const ZelRun& run);

// Runs a program of the runnable tree other than ZEL, the way ZelRequest starts ZEL.
ProcessResult RunDistProgram(const std::string& name, const std::vector<std::string>& arguments);

// The fields of a compiled skin as the runnable tree's compiler dumps them; null when it
// cannot. The skin's bytes are written into the scratch folder first.
nlohmann::json SkinFields(const CTempFolder& scratch, const std::string& skinBytes);

// One console line: prefix, code, ":", text, then line feed and carriage return.
std::string ConsoleLine(const std::string& prefix, int code, const std::string& text);

// Fails the test unless the run ended by itself with this exit code, exactly these bytes on
// standard output and nothing on standard error.
void ExpectRun(const ProcessResult& result, int exitCode, const std::string& out,
               const std::string& label);
