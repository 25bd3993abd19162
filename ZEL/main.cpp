// The console program: reads the command line, drives one kernel conversion, prints the result.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConsoleLine.h"
#include "Heartbeat.h"
#include "kernel/ZELKernel.h"

namespace {

int FailWith(MessageKey key, long long code) {
  PrintConsoleLine(MessageKeyText(key), LineError, code);
  PrintConsoleLine(MessageKeyText(MessageKey::ConversionFailed), LineEnd, 24);
  return 1;
}

int FailWithKernelError(const CZELKernel& kernel) {
  PrintConsoleLine(kernel.GetLastErrorAsString(), LineError, kernel.GetLastErrorID());
  PrintConsoleLine(MessageKeyText(MessageKey::ConversionFailed), LineEnd, 24);
  return 1;
}

// Text handling must not depend on the caller's locale settings.
bool InitialiseProcess() { return std::setlocale(LC_ALL, "C") != nullptr; }

}  // namespace

int main(int argc, char** argv) {
  if (!InitialiseProcess()) return FailWith(MessageKey::InitializationFailed, 6);
  if (argc < 3) return FailWith(MessageKey::FewNumberOfParameters, 4);

  auto kernel = std::make_unique<CZELKernel>();
  std::optional<RunOptions> options = ParseOptions(std::vector<std::string>(argv + 3, argv + argc));
  if (!options) return FailWith(MessageKey::UnrecognizedCommandParameter, 5);

  PrintConsoleLine(MessageKeyText(MessageKey::Started), LineInfo, 0);
  if (kernel->SetNorvekInputPkg(argv[1]) == 0) return FailWithKernelError(*kernel);
  kernel->SetQualcommOutputFilename(argv[2]);

  CHeartbeat heartbeat;
  if (options->heartbeat) heartbeat.Start();
  bool converted = kernel->ConvertTheme(options->removeWork ? 1 : 0, 1);
  // Stopped first, so that the end line is the last line of the run.
  heartbeat.Stop();
  if (!converted) return FailWithKernelError(*kernel);
  PrintConsoleLine(MessageKeyText(MessageKey::ConversionSuccessful), LineEnd, 0);
  return 0;
}
