// The model of "theme.lua": top-level tables built from dotted paths, and its writer.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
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
  // Appends a new top-level table; a name that is taken already gives the table that holds it.
  CScriptTable* AddChild(const std::string& name);

  // The whole script as WriteFile writes it, with "\n" line ends.
  std::string Text() const;
  const std::vector<std::unique_ptr<CScriptTable>>& Tables() const { return m_tables; }

 private:
  std::vector<std::unique_ptr<CScriptTable>> m_tables;
  // Keeps lookups constant-time however many top-level tables there are.
  std::unordered_map<std::string, CScriptTable*> m_index;
};
