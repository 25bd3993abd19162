// The build whose runnable tree the end-to-end tests run: this Linux build's, or the Windows
// build's ZEL.exe under wine, driven from here.
//
// ZEL_E2E_DIST names the runnable tree (else ZEL_DIST_DIR, else this build's). A tree that
// holds ZEL.exe is the Windows build's; its programs are then started as
//   wine zel_windows_parent.exe [--set NAME=VALUE | --unset NAME]... -- PROGRAM ARG...
// from the folder ZEL_E2E_WINDOWS_TOOLS (the Windows build's "tests" folder), since wine gives a
// program started from Linux the TEMP and TMP of its prefix whatever the caller set: the Windows
// parent sets the run's variables in the environment block that PROGRAM inherits. WINEPREFIX
// and WINEDEBUG come from the caller, who keeps the prefix's server alive.
#pragma once

#include <string>

#include "testing/RunProcess.h"

// Skips the test when the Windows build is under test, with the reason.
#define SKIP_FOR_WINDOWS_BUILD(reason) \
  if (TestsWindowsBuild()) GTEST_SKIP() << "not for the Windows build: " << reason

bool TestsWindowsBuild();

// The runnable tree: ZEL and its library, the compiler and the tag files.
std::string DistFolder();
// ZEL of the runnable tree (ZEL.exe in the Windows build's).
std::string ZelProgram();
// zel of the build under test: bin/zel beside the runnable tree (bin/zel.exe in the Windows
// build's), which finds the tree in ../dist.
std::string CliProgram();

// The path as the programs of the build under test take it: under wine, "/a/b" is "Z:\a\b";
// a relative path or any other text is handed on as it is.
std::string ProgramPath(const std::string& path);

// The Linux path of a path that a program of the build under test names: under wine, "Z:\a\b"
// is "/a/b"; any other text is handed back as it is.
std::string HostPath(const std::string& programPath);

// The request that runs the program of the build under test with these arguments, current
// folder and variables; for the Windows build through the Windows parent under wine, with
// every absolute path among the arguments, the program and the values in its Windows form.
// With a peak file, the Windows parent writes there the largest working set of the program in
// KiB (wine starts it detached from this process, whose resource use does not count it).
ProcessRequest RequestForBuildUnderTest(const ProcessRequest& request,
                                        const std::string& peakFile = "");

// The Windows parent itself under wine, with its own arguments.
ProcessRequest WindowsParentRequest(const std::vector<std::string>& arguments);
// A Windows program of the tests' own, beside the Windows parent.
std::string WindowsTestProgram(const std::string& name);

// The folder in which a run without TEMP and TMP makes its work tree: "/tmp/ZelTmp-UID" on
// Linux, "C:\ZelTmp" of the wine prefix for the Windows build.
std::string FallbackTempBase();
