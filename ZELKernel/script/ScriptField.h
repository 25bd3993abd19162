// A field of a theme script: a name and the value text written after " = ".
#pragma once

#include <string>
#include <string_view>

#include "script/ScriptNode.h"

class CScriptField : public CScriptNode {
 public:
  explicit CScriptField(std::string name) : CScriptNode(std::move(name)) {}
  ~CScriptField() override = default;

  void SetText(std::string text) { m_text = std::move(text); }
  const std::string& GetText() const { return m_text; }

  // "name = text;\n".
  bool Write(std::string& out) const override;

  // The value text of an image reference to the file in "./res/images/".
  static std::string ImageText(std::string_view fileName);
  // The value text of a colour: "Color.none" for exactly "-1", else "Color.rgb(...)".
  static std::string ColorText(std::string_view value);

 private:
  std::string m_text;
};
