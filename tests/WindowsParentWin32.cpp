// The Windows parent through which the end-to-end tests start ZEL.exe under wine. Wine gives a
// program started from the Linux side the TEMP and TMP of its prefix, whatever the caller set;
// a Windows parent passes its own environment block on, so the variables are set here:
//
//   zel_windows_parent [--set NAME=VALUE | --unset NAME | --peak FILE]... -- PROGRAM [ARG]...
//   zel_windows_parent --hold FILE
//
// PROGRAM runs with this process's standard handles and current folder, and its exit code is
// this program's; a Ctrl+C (under wine, a SIGINT) is left to PROGRAM. With --peak, the largest
// working set PROGRAM reached, in KiB, is written to FILE at its end. --hold takes the exclusive
// lock on the whole of FILE that a run of ZEL.exe takes on its work tree's lock file, writes the
// line "held", and keeps the lock until it is killed. A failure of this program itself ends it with
// code 125 and a line on standard error.
#include <windows.h>
// After windows.h, which they build on.
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

constexpr int kOwnFailure = 125;

// Leaves a Ctrl+C or Ctrl+Break to the program, as a shell that waits for it does: this
// process lives on to hand on the program's exit code.
BOOL WINAPI LeaveStopToProgram(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

int Fail(const char* what) {
  std::fprintf(stderr, "zel_windows_parent: %s (error %lu)\n", what, ::GetLastError());
  return kOwnFailure;
}

// The largest working set of the process so far, in KiB; 0 when it cannot be read.
SIZE_T PeakKiB(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!::GetProcessMemoryInfo(process, &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize / 1024;
}

// Holds the lock on the file until this process is killed; returns only when it cannot.
int HoldLock(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail("cannot open the file to lock");
  OVERLAPPED whole{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    return Fail("cannot lock the file");
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  ::Sleep(INFINITE);
  return Fail("woke while holding the lock");
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (argv == nullptr) return Fail("cannot read the command line");
  std::wstring peakFile;
  int at = 1;
  for (; at < count; ++at) {
    std::wstring option = argv[at];
    if (option == L"--") break;
    if (at + 1 >= count) return Fail("an option lacks its value");
    std::wstring value = argv[++at];
    if (option == L"--set") {
      size_t equals = value.find(L'=');
      if (equals == std::wstring::npos) return Fail("--set takes NAME=VALUE");
      if (!::SetEnvironmentVariableW(value.substr(0, equals).c_str(),
                                     value.substr(equals + 1).c_str()))
        return Fail("cannot set a variable");
    } else if (option == L"--unset") {
      ::SetEnvironmentVariableW(value.c_str(), nullptr);
    } else if (option == L"--peak") {
      peakFile = value;
    } else if (option == L"--hold") {
      return HoldLock(value);
    } else {
      return Fail("unknown option");
    }
  }
  if (at + 1 >= count) return Fail("no program after --");
  std::wstring program = argv[at + 1];
  std::wstring commandLine;
  for (int i = at + 1; i < count; ++i) CommandLine::AppendArgument<wchar_t>(commandLine, argv[i]);
  ::LocalFree(argv);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  ::SetConsoleCtrlHandler(LeaveStopToProgram, TRUE);
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &startup, &started))
    return Fail("cannot start the program");
  ::CloseHandle(started.hThread);
  // The working set is read while the program runs: once it has ended there is none to read.
  SIZE_T peak = 0;
  DWORD poll = peakFile.empty() ? INFINITE : 10;
  while (::WaitForSingleObject(started.hProcess, poll) == WAIT_TIMEOUT) {
    if (!peakFile.empty()) peak = std::max(peak, PeakKiB(started.hProcess));
  }
  DWORD exitCode = 0;
  if (!::GetExitCodeProcess(started.hProcess, &exitCode)) return Fail("no exit code");
  ::CloseHandle(started.hProcess);
  if (!peakFile.empty()) {
    FILE* file = ::_wfopen(peakFile.c_str(), L"wb");
    if (file == nullptr) return Fail("cannot write the peak file");
    std::fprintf(file, "%llu\n", static_cast<unsigned long long>(peak));
    std::fclose(file);
  }
  return static_cast<int>(exitCode);
}
