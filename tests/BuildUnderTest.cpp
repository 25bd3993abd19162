// The build under test, and how its programs are started.
#include "BuildUnderTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Picks the runnable tree from the environment and turns a plain request into one that can run
// there. The tree's folder settles the rest: a ZEL.exe in it selects wine, and program names, path
// forms and the fallback folder follow from that answer. For the Windows build,
// RequestForBuildUnderTest rewrites variables and paths into arguments for the Windows parent,
// which WindowsParentRequest starts under wine. An unset variable counts the same as an empty one,
// so both fall through to the next default.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string WineProgram() {
  std::string wine = Variable("ZEL_E2E_WINE");
  return wine.empty() ? "wine" : wine;
}

// The tests' own Windows programs: ZEL_E2E_WINDOWS_TOOLS, else the "tests" folder beside the
// Windows build's runnable tree.
std::string WindowsToolsFolder() {
  std::string tools = Variable("ZEL_E2E_WINDOWS_TOOLS");
  if (!tools.empty()) return tools;
  return (fs::path(DistFolder()).parent_path() / "tests").string();
}

// The Linux folder of the wine prefix's drive C.
std::string WineDriveC() {
  std::string prefix = Variable("WINEPREFIX");
  if (prefix.empty()) prefix = Variable("HOME") + "/.wine";
  return prefix + "/drive_c";
}

}  // namespace

std::string DistFolder() {
  // The first non-empty variable wins. It is made absolute against the current folder, and the
  // normalizing edits only the text, without resolving symbolic links.
  for (const char* name : {"ZEL_E2E_DIST", "ZEL_DIST_DIR"}) {
    std::string dist = Variable(name);
    if (!dist.empty()) return fs::absolute(dist).lexically_normal().string();
  }
  return ZEL_DIST_DIR;
}

bool TestsWindowsBuild() {
  // Checked once per process, so a later change of the variables moves DistFolder but not this
  // answer.
  static const bool windows = fs::exists(DistFolder() + "/ZEL.exe");
  return windows;
}

std::string ZelProgram() { return DistFolder() + (TestsWindowsBuild() ? "/ZEL.exe" : "/ZEL"); }

std::string CliProgram() {
  return (fs::path(DistFolder()).parent_path() / "bin" / (TestsWindowsBuild() ? "zel.exe" : "zel"))
      .string();
}

std::string ProgramPath(const std::string& path) {
  if (!TestsWindowsBuild() || path.empty() || path.front() != '/') return path;
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/') c = '\\';
  }
  return windows;
}

std::string HostPath(const std::string& programPath) {
  if (!TestsWindowsBuild() || !programPath.starts_with("Z:\\")) return programPath;
  // Cutting only "Z:" keeps the first backslash, which then becomes the root '/'.
  std::string host = programPath.substr(2);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

std::string WindowsTestProgram(const std::string& name) {
  return WindowsToolsFolder() + "/" + name + ".exe";
}

ProcessRequest WindowsParentRequest(const std::vector<std::string>& arguments) {
  ProcessRequest request;
  request.program = WineProgram();
  // This path is converted here, but the caller's arguments are appended as given and need their
  // Windows form beforehand.
  request.arguments = {ProgramPath(WindowsTestProgram("zel_windows_parent"))};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  // Wine reads the arguments and the file names of the Linux side in the locale's encoding.
  request.environment["LC_ALL"] = "C.UTF-8";
  return request;
}

ProcessRequest RequestForBuildUnderTest(const ProcessRequest& request,
                                        const std::string& peakFile) {
  if (!TestsWindowsBuild()) return request;
  std::vector<std::string> parent;
  for (const auto& [name, value] : request.environment) {
    if (value) {
      // A value that is an absolute path changes form too: TEMP with "/tmp/x" is passed as
      // "TEMP=Z:\tmp\x".
      parent.insert(parent.end(), {"--set", name + "=" + ProgramPath(*value)});
    } else {
      parent.insert(parent.end(), {"--unset", name});
    }
  }
  if (!peakFile.empty()) parent.insert(parent.end(), {"--peak", ProgramPath(peakFile)});
  // Ends the parent's own options, so a program argument such as "--set" stays the program's.
  parent.push_back("--");
  parent.push_back(ProgramPath(request.program));
  for (const auto& argument : request.arguments) parent.push_back(ProgramPath(argument));
  ProcessRequest wine = WindowsParentRequest(parent);
  // Stays a Linux path, since it applies to starting wine itself.
  wine.workFolder = request.workFolder;
  return wine;
}

std::string FallbackTempBase() {
  if (TestsWindowsBuild()) return WineDriveC() + "/ZelTmp";
  return "/tmp/ZelTmp-" + std::to_string(::geteuid());
}
