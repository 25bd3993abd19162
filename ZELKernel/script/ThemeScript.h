// The model of "theme.lua": top-level tables built from dotted paths, and its writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CScriptTable;

class CThemeScript {
 public:
  CThemeScript();
  ~CThemeScript();
  CThemeScript(const CThemeScript&) = delete;
  CThemeScript& operator=(const CThemeScript&) = delete;

  // Creates every table and field of the path that does not exist yet; always true.
  bool DeclarePath(const std::string& path);
  // Stores the encoded value in the field the path names; false when there is no such field.
  bool SetValue(const std::string& path, const std::string& value);
  // Writes the header and every table; false when the file cannot be created or closed.
  bool WriteFile(const std::string& filePath) const;

  CScriptTable* FindChild(const std::string& name) const;
  CScriptTable* AddChild(const std::string& name);

 private:
  std::vector<std::unique_ptr<CScriptTable>> m_tables;
};
