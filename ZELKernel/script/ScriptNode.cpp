// The base of every node of a theme script.
#include "script/ScriptNode.h"

bool CScriptNode::Write(std::string&) const { return false; }

bool CScriptNode::NamesField(const std::string& piece) {
  return !piece.empty() && piece[0] >= 'a' && piece[0] <= 'z';
}
