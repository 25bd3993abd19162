// A table of a theme script, its path lookups and its text.
#include "script/ScriptTable.h"

#include "script/ScriptField.h"

namespace {

// The first non-empty piece of a dotted path and what follows it (empty pieces are skipped).
struct FirstPiece {
  std::string piece;
  std::string_view rest;
};

FirstPiece SplitFirstPiece(std::string_view path) {
  size_t start = path.find_first_not_of('.');
  if (start == std::string_view::npos) return {};
  size_t end = path.find('.', start);
  if (end == std::string_view::npos) return {std::string(path.substr(start)), {}};
  return {std::string(path.substr(start, end - start)), path.substr(end + 1)};
}

bool HasNoPiece(std::string_view path) {
  return path.find_first_not_of('.') == std::string_view::npos;
}

// The rest is the Image marker alone.
bool IsImageMarker(std::string_view rest) {
  FirstPiece first = SplitFirstPiece(rest);
  return first.piece == "Image" && HasNoPiece(first.rest);
}

}  // namespace

CScriptTable::~CScriptTable() = default;

CScriptNode* CScriptTable::FindChild(const std::string& name) const {
  auto found = m_index.find(name);
  return found == m_index.end() ? nullptr : found->second;
}

CScriptNode* CScriptTable::AddChild(const std::string& name, ChildType type) {
  if (CScriptNode* existing = FindChild(name)) return existing;
  if (type == ChildType::Field) {
    m_children.push_back(std::make_unique<CScriptField>(name));
  } else {
    m_children.push_back(std::make_unique<CScriptTable>(name));
  }
  CScriptNode* child = m_children.back().get();
  m_index.emplace(name, child);
  return child;
}

bool CScriptTable::SetValue(std::string_view rest, std::string_view value) {
  FirstPiece first = SplitFirstPiece(rest);
  CScriptNode* child = FindChild(first.piece);
  if (child == nullptr) return false;
  bool imageRequest = IsImageMarker(first.rest);
  if (HasNoPiece(first.rest) || imageRequest) {
    // A table holds no value text: a field request that ends on one reaches no field.
    auto* field = dynamic_cast<CScriptField*>(child);
    if (field == nullptr) return false;
    field->SetText(imageRequest ? CScriptField::ImageText(value) : CScriptField::ColorText(value));
    return true;
  }
  auto* table = dynamic_cast<CScriptTable*>(child);
  return table != nullptr && table->SetValue(first.rest, value);
}

bool CScriptTable::Write(std::string& out) const {
  out += GetName();
  out += " = {\n";
  for (const auto& child : m_children) child->Write(out);
  out += "\n};\n";
  return true;
}
