// A table of a theme script: named children (fields and tables) in the order they were added.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/ScriptNode.h"

class CScriptTable : public CScriptNode {
 public:
  enum class ChildType { Field, Table };

  explicit CScriptTable(std::string name) : CScriptNode(std::move(name)) {}
  ~CScriptTable() override;

  // The child with that name, or none; names are unique within a table.
  CScriptNode* FindChild(const std::string& name) const;
  // Appends a new child; a name that is taken already gives the child that holds it.
  CScriptNode* AddChild(const std::string& name, ChildType type);

  // Stores the value in the field that the rest of a dotted path names below this table (an
  // image reference when the path ends in "Image"); false when no field is reached.
  bool SetValue(std::string_view rest, std::string_view value);

  // "name = {\n", every child in order, "\n};\n".
  bool Write(std::string& out) const override;

  const std::vector<std::unique_ptr<CScriptNode>>& Children() const { return m_children; }

 private:
  std::vector<std::unique_ptr<CScriptNode>> m_children;
  // Keeps lookups constant-time however many children a table has.
  std::unordered_map<std::string, CScriptNode*> m_index;
};
