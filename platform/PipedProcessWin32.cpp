// A started program read through a pipe, on Windows. The process handle is kept in the id (a
// handle's value fits in 32 bits), the pipe as a C runtime descriptor; every child is placed in
// one job of this process, which the system closes when this process ends, killing them.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "platform/CommandLine.h"
#include "platform/PipedProcess.h"
#include "platform/WidePath.h"

namespace {

// Runs a child with its standard output on a pipe and keeps its process handle as the id until the
// object is destroyed. Start builds the command line and the environment, creates the child
// suspended, puts it in the shared job and only then lets it run. ReadSome empties the pipe until
// the writers are gone, and Wait stores the exit code. Kill takes the same lock under which Start
// and Wait change the id and the code.
HANDLE ChildJob() {
  // Made on the first call and kept open from then on: closing the job's last handle would kill
  // the children in it.
  static HANDLE job = [] {
    HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

HANDLE AsHandle(long id) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(id)); }

// The caller's environment with the variables set or replaced, as a sorted wide block.
std::wstring ChildEnvironment(const std::map<std::string, std::string>& variables) {
  std::map<std::wstring, std::wstring> entries;
  if (wchar_t* block = ::GetEnvironmentStringsW()) {
    // Each entry ends with a null, and an empty entry ends the block.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
      std::wstring text = entry;
      // Names that start with '=' are the drives' current folders.
      size_t equals = text.find(L'=', 1);
      if (equals == std::wstring::npos) continue;
      // The search for '=' began at the second character, so "=C:=C:\work" gives the name "=C:"
      // and the value "C:\work".
      entries[text.substr(0, equals)] = text.substr(equals + 1);
    }
    ::FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : variables) {
    std::wstring wideName = WidePath::Wide(name);
    // Windows names ignore case: the variable replaces any spelling of its name.
    for (auto it = entries.begin(); it != entries.end();) {
      // With "Path" inherited and "PATH" given, "Path" is erased here; otherwise the block would
      // hold both spellings.
      it = ::CompareStringOrdinal(it->first.c_str(), -1, wideName.c_str(), -1, TRUE) == CSTR_EQUAL
               ? entries.erase(it)
               : std::next(it);
    }
    entries[wideName] = WidePath::Wide(value);
  }
  std::wstring out;
  for (const auto& [name, value] : entries) out += name + L"=" + value + L'\0';
  // A second null closes the block: A=1 and B=2 become "A=1\0B=2\0\0".
  out += L'\0';
  return out;
}

HANDLE OpenNullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

}  // namespace

CPipedProcess::~CPipedProcess() {
  if (m_id > 0 && !m_exitCode) {
    Kill();
    Wait();
  }
  // Wait leaves the handle open, so it is closed here, after the last use of the id.
  if (m_id > 0) ::CloseHandle(AsHandle(m_id));
  CloseOutput();
}

bool CPipedProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workFolder,
                          const std::map<std::string, std::string>& variables) {
  if (m_id > 0) return false;
  std::wstring programPath = WidePath::Wide(WidePath::Absolute(program));
  std::wstring commandLine;
  CommandLine::AppendArgument<wchar_t>(commandLine, programPath);
  for (const auto& argument : arguments)
    CommandLine::AppendArgument<wchar_t>(commandLine, WidePath::Wide(argument));
  std::wstring folder = workFolder.empty() ? std::wstring()
                                           : WidePath::Wide(WidePath::Absolute(workFolder));
  std::wstring environment = ChildEnvironment(variables);

  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  // Both ends start out inheritable; the read end loses that at once, so that the child receives
  // only the end it writes to.
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return false;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = OpenNullDevice(GENERIC_READ);
  HANDLE error = OpenNullDevice(GENERIC_WRITE);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = writeEnd;
  startup.hStdError = error;
  PROCESS_INFORMATION started{};
  DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
  // When a null device did not open, no process is created and the cleanup below runs as for a
  // failed start. The command line is passed as a writable buffer because CreateProcessW may
  // change it.
  BOOL made = input != INVALID_HANDLE_VALUE && error != INVALID_HANDLE_VALUE &&
              ::CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                               flags, environment.data(), folder.empty() ? nullptr : folder.c_str(),
                               &startup, &started);
  ::CloseHandle(writeEnd);
  if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
  if (error != INVALID_HANDLE_VALUE) ::CloseHandle(error);
  // This process has closed its write end by now; while it stayed open, ReadFile would wait on
  // after the child's end instead of failing.
  if (!made) {
    ::CloseHandle(readEnd);
    return false;
  }
  HANDLE job = ChildJob();
  if (job != nullptr) ::AssignProcessToJobObject(job, started.hProcess);
  ::ResumeThread(started.hThread);
  ::CloseHandle(started.hThread);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_id = static_cast<long>(reinterpret_cast<intptr_t>(started.hProcess));
  }
  // The descriptor takes over the read end, so CloseOutput closes both with one _close.
  m_output = _open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY | _O_BINARY);
  if (m_output < 0) ::CloseHandle(readEnd);
  return true;
}

bool CPipedProcess::ReadSome(std::string& output) {
  if (m_output < 0) return false;
  char buffer[4096];
  DWORD got = 0;
  HANDLE pipe = reinterpret_cast<HANDLE>(_get_osfhandle(m_output));
  // A pipe without writers makes ReadFile fail, which is the normal end of the output here.
  if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) {
    CloseOutput();
    return false;
  }
  output.append(buffer, got);
  return true;
}

void CPipedProcess::Kill() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The code 137 is 128 + 9, the same value that a kill gives on POSIX systems.
  if (m_id > 0 && !m_exitCode) ::TerminateProcess(AsHandle(m_id), 137);
}

std::optional<int> CPipedProcess::Wait() {
  if (m_exitCode || m_id <= 0) return m_exitCode;
  // The wait runs without the lock, otherwise Kill could not get in to end the child.
  if (::WaitForSingleObject(AsHandle(m_id), INFINITE) != WAIT_OBJECT_0) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_lock);
  DWORD code = 0;
  if (!::GetExitCodeProcess(AsHandle(m_id), &code)) return std::nullopt;
  // Codes above the range of int turn negative: 0xC0000005 comes back as -1073741819.
  m_exitCode = static_cast<int>(code);
  return m_exitCode;
}

void CPipedProcess::CloseOutput() {
  if (m_output >= 0) _close(m_output);
  m_output = -1;
}
