// Starting a program with redirected output and waiting for it, on Windows. The child inherits
// only its standard handles, gets no console, and runs in a job object that ends it when this
// process ends, so that an interrupted conversion leaves no compiler behind that would later
// write into the next run's work tree.
#include <windows.h>

#include <memory>

#include "platform/CommandLine.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/WidePath.h"

namespace Process {
namespace {

// Closes a handle on every way out.
class CHandle {
 public:
  explicit CHandle(HANDLE handle = nullptr) : m_handle(handle) {}
  ~CHandle() {
    if (IsOpen()) ::CloseHandle(m_handle);
  }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  bool IsOpen() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return m_handle; }
  HANDLE* Receive() { return &m_handle; }

 private:
  HANDLE m_handle;
};

// An inheritable handle of the null device.
HANDLE OpenNullDevice(DWORD access) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                       OPEN_EXISTING, 0, nullptr);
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

// The attribute that limits what the child inherits to the handles given.
AttributeList InheritOnly(HANDLE* handles, size_t count) {
  SIZE_T size = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  auto list = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(::HeapAlloc(::GetProcessHeap(), 0, size));
  if (list == nullptr) return nullptr;
  if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
    ::HeapFree(::GetProcessHeap(), 0, list);
    return nullptr;
  }
  AttributeList owned(list);
  if (!::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                   count * sizeof(HANDLE), nullptr, nullptr))
    return nullptr;
  return owned;
}

// The path in a form that Windows takes where it allows fewer than LIMIT characters (a
// program's path, a child's current folder): as it is when it fits, else its short form;
// empty when neither fits.
std::wstring WithinLimit(const std::string& path, size_t limit) {
  std::wstring absolute = WidePath::Wide(WidePath::Absolute(path));
  if (absolute.size() < limit) return absolute;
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

}  // namespace

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workFolder, CFile* log) {
  // A current folder holds at most MAX_PATH - 2 characters, so that a "\\" can follow.
  std::wstring programPath = WithinLimit(program, MAX_PATH);
  std::wstring folder = workFolder.empty() ? std::wstring() : WithinLimit(workFolder, MAX_PATH - 1);
  if (programPath.empty() || (!workFolder.empty() && folder.empty())) return std::nullopt;
  std::wstring commandLine;
  CommandLine::AppendArgument<wchar_t>(commandLine, programPath);
  for (const auto& argument : arguments)
    CommandLine::AppendArgument<wchar_t>(commandLine, WidePath::Wide(argument));

  CHandle input(OpenNullDevice(GENERIC_READ));
  CHandle output;
  if (log != nullptr && log->IsOpen()) {
    ::DuplicateHandle(::GetCurrentProcess(), reinterpret_cast<HANDLE>(log->NativeHandle()),
                      ::GetCurrentProcess(), output.Receive(), 0, TRUE, DUPLICATE_SAME_ACCESS);
  } else {
    *output.Receive() = OpenNullDevice(GENERIC_WRITE);
  }
  CHandle job(CreateKillOnCloseJob());
  if (!input.IsOpen() || !output.IsOpen() || !job.IsOpen()) return std::nullopt;

  HANDLE inherited[] = {input.Get(), output.Get()};
  AttributeList attributes = InheritOnly(inherited, 2);
  if (!attributes) return std::nullopt;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.Get();
  startup.StartupInfo.hStdOutput = output.Get();
  startup.StartupInfo.hStdError = output.Get();
  startup.lpAttributeList = attributes.get();

  // Started suspended, so that it runs no instruction outside the job.
  PROCESS_INFORMATION started{};
  DWORD flags = CREATE_SUSPENDED | DETACHED_PROCESS | EXTENDED_STARTUPINFO_PRESENT |
                CREATE_UNICODE_ENVIRONMENT;
  if (!::CreateProcessW(programPath.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags,
                        nullptr, folder.empty() ? nullptr : folder.c_str(),
                        &startup.StartupInfo, &started))
    return std::nullopt;
  CHandle child(started.hProcess);
  CHandle thread(started.hThread);
  if (!::AssignProcessToJobObject(job.Get(), child.Get())) {
    ::TerminateProcess(child.Get(), 1);
    return std::nullopt;
  }
  ::ResumeThread(thread.Get());
  if (::WaitForSingleObject(child.Get(), INFINITE) != WAIT_OBJECT_0) return std::nullopt;
  DWORD exitCode = 0;
  if (!::GetExitCodeProcess(child.Get(), &exitCode)) return std::nullopt;
  return static_cast<int>(exitCode);
}

}  // namespace Process
