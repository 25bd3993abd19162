// The base of every node of a theme script: a named piece of the script that writes itself.
#pragma once

#include <string>

class CScriptNode {
 public:
  explicit CScriptNode(std::string name) : m_name(std::move(name)) {}
  virtual ~CScriptNode() = default;
  CScriptNode(const CScriptNode&) = delete;
  CScriptNode& operator=(const CScriptNode&) = delete;

  const std::string& GetName() const { return m_name; }

  // Appends the node's script text ("\n" ends each line) to out; a bare node has no text and
  // answers false.
  virtual bool Write(std::string& out) const;

  // Pieces that begin with a lowercase letter a to z name fields; every other piece a table.
  static bool NamesField(const std::string& piece);

 private:
  std::string m_name;
};
