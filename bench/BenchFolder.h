// A fresh temporary folder for one benchmark, removed with everything in it at the end.
#pragma once

#include <string>

class CBenchFolder {
 public:
  CBenchFolder();
  ~CBenchFolder();
  CBenchFolder(const CBenchFolder&) = delete;
  CBenchFolder& operator=(const CBenchFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // Writes the bytes to the relative path; returns the full path.
  std::string WriteFile(const std::string& relative, const std::string& bytes) const;

 private:
  std::string m_path;
};
