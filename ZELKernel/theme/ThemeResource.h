// One file of a theme: its paths, its key (input side) and its kind (output side).
#pragma once

#include <cstdint>
#include <string>

class CThemeResource {
 public:
  CThemeResource(std::string path, std::string relativePath);
  virtual ~CThemeResource() = default;

  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }
  std::string GetKey() const { return m_key; }
  void SetKey(const std::string& key) { m_key = key; }
  std::string GetPath() const { return m_path; }
  std::string GetRelativePath() const { return m_relativePath; }
  std::string GetFileName() const { return m_fileName; }

 private:
  int32_t m_kind = -1;
  std::string m_key;
  std::string m_path;
  std::string m_relativePath;
  std::string m_fileName;
};
