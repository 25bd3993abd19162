// A fresh temporary folder per test: removed when the test passed, kept for a look when it failed.
#pragma once

#include <string>

class CTempFolder {
 public:
  CTempFolder();
  ~CTempFolder();
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // The folder joined with a relative path whose parts are separated by '/', in the platform's
  // own form (on Windows with '\' between all parts).
  std::string operator/(const std::string& relative) const;
  // Writes the bytes to the relative path, creating its folders; returns the full path.
  std::string WriteFile(const std::string& relative, const std::string& bytes) const;

 private:
  std::string m_path;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
