// The console program: reads the command line, drives one kernel conversion, prints the result.
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleLine.h"
#include "Heartbeat.h"
#include "kernel/ZELKernel.h"
#include "platform/ConsoleProgram.h"

namespace {

// The end line after any failure, and the exit code.
int EndFailed() {
  const FailureRow& end = RowOf(Failure::ConversionFailed);
  PrintConsoleLine(end.key, LineEnd, end.id);
  return 1;
}

int Fail(Failure failure) {
  const FailureRow& row = RowOf(failure);
  PrintConsoleLine(row.key, LineError, row.id);
  return EndFailed();
}

int FailWithKernelError(const CZELKernel& kernel) {
  PrintConsoleLine(kernel.GetLastErrorAsString(), LineError, kernel.GetLastErrorID());
  return EndFailed();
}

}  // namespace

int main(int argc, char** argv) {
  if (!ConsoleProgram::Initialise()) return Fail(Failure::InitializationFailed);
  const std::vector<std::string> arguments = ConsoleProgram::Arguments(argc, argv);
  if (arguments.size() < 3) return Fail(Failure::FewNumberOfParameters);

  auto kernel = std::make_unique<CZELKernel>();
  std::optional<RunOptions> options =
      ParseOptions(std::vector<std::string>(arguments.begin() + 3, arguments.end()));
  if (!options) return Fail(Failure::UnrecognizedCommandParameter);

  PrintConsoleLine(kStartedKey, LineInfo, 0);
  if (kernel->SetNorvekInputPkg(arguments[1]) == 0) return FailWithKernelError(*kernel);
  kernel->SetQualcommOutputFilename(arguments[2]);

  CHeartbeat heartbeat;
  if (options->heartbeat) heartbeat.Start();
  bool converted = kernel->ConvertTheme(options->removeWork ? 1 : 0, 1);
  // Stopped first, so that the end line is the last line of the run.
  heartbeat.Stop();
  if (!converted) return FailWithKernelError(*kernel);
  PrintConsoleLine(kConversionSuccessfulKey, LineEnd, 0);
  return 0;
}
