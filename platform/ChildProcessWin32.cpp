// A started program read, killed and waited for, on Windows. The child inherits only its
// standard handles, gets no console, and runs in a job object that ends it, and whatever it
// starts, when it is killed or when this process ends: an interrupted conversion leaves no
// compiler behind that would later write into the next run's work tree.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/ChildProcess.h"
#include "platform/CommandLine.h"
#include "platform/File.h"
#include "platform/WidePath.h"

namespace {

// The exit code of a killed program, the one that SIGKILL gives on POSIX systems.
constexpr UINT kKilledExitCode = 128 + 9;

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }
intptr_t AsValue(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }
bool IsValid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// Closes a handle on every way out unless it is released.
class CHandle {
 public:
  explicit CHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~CHandle() {
    if (IsOpen()) ::CloseHandle(m_handle);
  }
  CHandle(CHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  bool IsOpen() const { return IsValid(m_handle); }
  HANDLE Get() const { return m_handle; }
  HANDLE* Receive() { return &m_handle; }
  HANDLE Release() { return std::exchange(m_handle, nullptr); }

 private:
  HANDLE m_handle;
};

SECURITY_ATTRIBUTES Inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

// An inheritable handle of the null device.
HANDLE OpenNullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inheritable = Inheritable();
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
}

// An inheritable copy of an open file's handle; it writes at the file's own position.
HANDLE InheritableCopy(HANDLE handle) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// A job that kills what it holds once its last handle closes, which the system does when this
// process ends in any way.
HANDLE CreateKillOnCloseJob() {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    ::CloseHandle(job);
    return nullptr;
  }
  return job;
}

struct AttributeListDeleter {
  void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const {
    ::DeleteProcThreadAttributeList(list);
    ::HeapFree(::GetProcessHeap(), 0, list);
  }
};
using AttributeList = std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter>;

// The attribute that limits what the child inherits to the handles given, each named once.
AttributeList InheritOnly(std::vector<HANDLE>& handles) {
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(::HeapAlloc(::GetProcessHeap(), 0, size));
  if (list == nullptr) return nullptr;
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    ::HeapFree(::GetProcessHeap(), 0, list);
    return nullptr;
  }
  AttributeList owned(list);
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles.data(),
                                   handles.size() * sizeof(HANDLE), nullptr, nullptr))
    return nullptr;
  return owned;
}

// True when a name of the path ends in "." or " ", which Windows strips from a path that is
// not in the "\\?\" form.
bool HasStrippedName(const std::wstring& path) {
  for (size_t i = 0; i < path.size(); ++i) {
    bool nameEnds = i + 1 == path.size() || path[i + 1] == L'\\';
    if (nameEnds && (path[i] == L'.' || path[i] == L' ')) return true;
  }
  return false;
}

// The path in a form that Windows takes where it allows fewer than LIMIT characters and no
// "\\?\" form (a program's path, a child's current folder): as it is when it fits and keeps
// its names, else its short form, whose names never end in "." or " "; empty when neither
// fits.
std::wstring WithinLimit(const std::string& path, size_t limit) {
  std::wstring absolute = WidePath::Wide(WidePath::Absolute(path));
  if (absolute.size() < limit && !HasStrippedName(absolute)) return absolute;
  std::wstring extended = WidePath::ForCall(path);
  std::wstring shortPath(extended.size() + 1, L'\0');
  DWORD size = ::GetShortPathNameW(extended.c_str(), shortPath.data(),
                                   static_cast<DWORD>(shortPath.size()));
  if (size == 0 || size >= shortPath.size()) return {};
  shortPath.resize(size);
  if (shortPath.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    shortPath.replace(0, 8, L"\\\\");
  } else if (shortPath.rfind(L"\\\\?\\", 0) == 0) {
    shortPath.erase(0, 4);
  }
  return shortPath.size() < limit ? shortPath : std::wstring();
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The caller's environment block with the changes applied (names compared without regard to
// case, as Windows does); empty when there is nothing to change and the child inherits it.
std::wstring EnvironmentBlock(const std::map<std::string, std::optional<std::string>>& changes) {
  if (changes.empty()) return {};
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> wideChanges;
  for (const auto& [name, value] : changes)
    wideChanges.emplace_back(WidePath::Wide(name),
                             value ? std::optional(WidePath::Wide(*value)) : std::nullopt);
  std::wstring block;
  if (wchar_t* strings = ::GetEnvironmentStringsW()) {
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
      std::wstring_view text(entry);
      // A name may begin with "=" (the current folders of the drives, "=C:=C:\x").
      std::wstring_view name = text.substr(0, text.find(L'=', 1));
      bool changed = std::any_of(wideChanges.begin(), wideChanges.end(),
                                 [&](const auto& change) { return SameName(change.first, name); });
      if (!changed) block.append(text).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(strings);
  }
  for (const auto& [name, value] : wideChanges) {
    if (value) block.append(name).append(L"=").append(*value).push_back(L'\0');
  }
  block.push_back(L'\0');
  return block;
}

// The handles of the child's standard streams, made inheritable and owned here; input comes
// from the null device.
struct StreamHandles {
  CHandle input;
  CHandle output;
  CHandle errors;  // closed when the errors share the output's handle
  CHandle pipeRead;
  HANDLE ErrorHandle() const { return errors.IsOpen() ? errors.Get() : output.Get(); }
};

bool SameTarget(const ChildOutput& a, const ChildOutput& b) {
  if (a.kind != b.kind) return false;
  return a.kind != ChildOutput::Kind::File || a.file == b.file;
}

HANDLE StreamHandle(const ChildOutput& output, HANDLE pipeWrite) {
  switch (output.kind) {
    case ChildOutput::Kind::Nothing: break;
    case ChildOutput::Kind::File:
      if (output.file != nullptr && output.file->IsOpen())
        return InheritableCopy(AsHandle(output.file->NativeHandle()));
      break;
    case ChildOutput::Kind::Pipe: return InheritableCopy(pipeWrite);
  }
  return OpenNullDevice(GENERIC_WRITE);
}

bool OpenStreams(const ChildRequest& request, StreamHandles& streams) {
  *streams.input.Receive() = OpenNullDevice(GENERIC_READ);
  CHandle pipeWrite;
  if (request.output.kind == ChildOutput::Kind::Pipe ||
      request.errors.kind == ChildOutput::Kind::Pipe) {
    // Neither end is inheritable: the child gets its own copy of the writing end, so that no
    // program started meanwhile by another thread holds the pipe open.
    if (!::CreatePipe(streams.pipeRead.Receive(), pipeWrite.Receive(), nullptr, 0)) return false;
  }
  *streams.output.Receive() = StreamHandle(request.output, pipeWrite.Get());
  if (!SameTarget(request.output, request.errors))
    *streams.errors.Receive() = StreamHandle(request.errors, pipeWrite.Get());
  return streams.input.IsOpen() && streams.output.IsOpen() &&
         (SameTarget(request.output, request.errors) || streams.errors.IsOpen());
}

}  // namespace

CChildProcess::~CChildProcess() {
  if (IsValid(AsHandle(m_process)) && !m_exitCode) {
    Kill();
    Wait();
  }
  CloseHandles();
}

bool CChildProcess::Start(const ChildRequest& request) {
  if (IsValid(AsHandle(m_process))) return false;
  // A current folder holds at most MAX_PATH - 2 characters, so that a "\\" can follow.
  std::wstring program = WithinLimit(request.program, MAX_PATH);
  std::wstring folder =
      request.workFolder.empty() ? std::wstring() : WithinLimit(request.workFolder, MAX_PATH - 1);
  if (program.empty() || (!request.workFolder.empty() && folder.empty())) return false;
  std::wstring commandLine;
  CommandLine::AppendArgument<wchar_t>(commandLine, program);
  for (const auto& argument : request.arguments)
    CommandLine::AppendArgument<wchar_t>(commandLine, WidePath::Wide(argument));
  std::wstring environment = EnvironmentBlock(request.variables);

  StreamHandles streams;
  CHandle job(CreateKillOnCloseJob());
  if (!OpenStreams(request, streams) || !job.IsOpen()) return false;
  std::vector<HANDLE> inherited = {streams.input.Get(), streams.output.Get()};
  if (streams.errors.IsOpen()) inherited.push_back(streams.errors.Get());
  AttributeList attributes = InheritOnly(inherited);
  if (!attributes) return false;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = streams.input.Get();
  startup.StartupInfo.hStdOutput = streams.output.Get();
  startup.StartupInfo.hStdError = streams.ErrorHandle();
  startup.lpAttributeList = attributes.get();

  // Started suspended, so that it runs no instruction outside the job.
  PROCESS_INFORMATION started{};
  DWORD flags = CREATE_SUSPENDED | DETACHED_PROCESS | EXTENDED_STARTUPINFO_PRESENT |
                CREATE_UNICODE_ENVIRONMENT;
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                        environment.empty() ? nullptr : environment.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup.StartupInfo, &started))
    return false;
  CHandle child(started.hProcess);
  CHandle thread(started.hThread);
  if (!::AssignProcessToJobObject(job.Get(), child.Get()) || ::ResumeThread(thread.Get()) == -1u) {
    ::TerminateProcess(child.Get(), kKilledExitCode);
    ::WaitForSingleObject(child.Get(), INFINITE);
    return false;
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_process = AsValue(child.Release());
  m_job = AsValue(job.Release());
  m_pipe = streams.pipeRead.IsOpen() ? AsValue(streams.pipeRead.Release()) : -1;
  m_exitCode.reset();
  return true;
}

bool CChildProcess::ReadSome(std::string& output) {
  HANDLE pipe = AsHandle(m_pipe);
  if (!IsValid(pipe)) return false;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr)) {
      ::CloseHandle(pipe);
      m_pipe = -1;
      return false;
    }
    if (got == 0) continue;  // a write of no bytes
    output.append(buffer, got);
    return true;
  }
}

void CChildProcess::Kill() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (IsValid(AsHandle(m_job)) && !m_exitCode) ::TerminateJobObject(AsHandle(m_job), kKilledExitCode);
}

std::optional<int> CChildProcess::Wait() {
  HANDLE process = AsHandle(m_process);
  if (m_exitCode || !IsValid(process)) return m_exitCode;
  if (::WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0) return std::nullopt;
  DWORD exitCode = 0;
  if (!::GetExitCodeProcess(process, &exitCode)) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_lock);
  m_exitCode = static_cast<int>(exitCode);
  return m_exitCode;
}

void CChildProcess::CloseHandles() {
  for (intptr_t* handle : {&m_pipe, &m_process, &m_job}) {
    if (IsValid(AsHandle(*handle))) ::CloseHandle(AsHandle(*handle));
    *handle = -1;
  }
}
