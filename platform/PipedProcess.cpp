// A started program read through a pipe, on every system.
#include "platform/PipedProcess.h"

bool CPipedProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& workFolder,
                          const std::map<std::string, std::string>& variables) {
  ChildRequest request{program, arguments, workFolder, {}, ChildOutput::Pipe(),
                       ChildOutput::Nothing()};
  for (const auto& [name, value] : variables) request.variables[name] = value;
  return m_child.Start(request);
}

bool CPipedProcess::ReadSome(std::string& output) { return m_child.ReadSome(output); }

void CPipedProcess::Kill() { m_child.Kill(); }

std::optional<int> CPipedProcess::Wait() { return m_child.Wait(); }
