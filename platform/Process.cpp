// Starting a program with redirected output and waiting for it, on every system.
#include "platform/Process.h"

#include "platform/ChildProcess.h"

namespace Process {

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& workFolder, CFile* log) {
  ChildOutput output = log != nullptr ? ChildOutput::To(log) : ChildOutput::Nothing();
  CChildProcess child;
  if (!child.Start({program, arguments, workFolder, {}, output, output})) return std::nullopt;
  return child.Wait();
}

}  // namespace Process
