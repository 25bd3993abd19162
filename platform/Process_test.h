// Helpers of the tests of starting a program and waiting for it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/File.h"
#include "platform/Process.h"
#include "testing/TempFolder.h"

// Runs the program with a fresh log and returns the exit code and the log's content.
inline std::pair<std::optional<int>, std::string> RunLogged(
    const CTempFolder& temp, const std::string& program, const std::vector<std::string>& arguments,
    const std::string& workFolder) {
  std::string logPath = temp / "run.log";
  CFile log = CFile::CreateForWrite(logPath);
  EXPECT_TRUE(log.IsOpen());
  std::optional<int> code = Process::RunAndWait(program, arguments, workFolder, &log);
  EXPECT_TRUE(log.Close());
  return {code, ReadFileBytes(logPath)};
}
