// The program themec.exe: "-o SKIN THEME" compiles a theme script into a skin file,
// "--dump SKIN" prints a skin as JSON, "--help" prints the usage.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class CThemec {
 public:
  static constexpr int kSucceeded = 0;
  static constexpr int kFailed = 1;
  static constexpr int kBadCommandLine = 2;

  // Messages go to err, the usage and the dump to out.
  CThemec(std::FILE* out, std::FILE* err) : m_out(out), m_err(err) {}

  // The arguments after the program name; returns the exit code.
  int Run(const std::vector<std::string>& arguments);

 private:
  int Compile(const std::string& skinPath, const std::string& scriptPath);
  int Dump(const std::string& skinPath);
  int Usage(std::FILE* to, int exitCode);
  int Fail(const std::string& message);
  void Say(std::FILE* to, const std::string& line);

  std::FILE* m_out;
  std::FILE* m_err;
};
