// The model of "theme.lua": top-level tables built from dotted paths, and its writer.
#include "script/ThemeScript.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ErrorDisplay.h"
#include "platform/File.h"
#include "script/ScriptTable.h"

namespace {

constexpr std::string_view kHeader =
    "WidgetProps.major_version = 0x8001;\n"
    "WidgetProps.minor_version = 0x8002;\n"
    "WidgetProps.phone_model   = 0x8003;\n"
    "\n"
    "Theme.ThemeInfo = {\n"
    "Properties = {\n"
    "major_version = 1;\n"
    "minor_version  = 0;\n"
    "phone_model =   1;\n"
    "};\n};\n";

// The non-empty pieces of a dotted path.
std::vector<std::string> PiecesOf(std::string_view path) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) pieces.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// What a path declares: a top-level table and the nodes below it, up to the Image marker.
struct DeclaredPath {
  std::string topName;
  std::vector<std::string> nodes;
};

// A field ends a path (only the Image marker may follow it), so a path that goes on below a
// field names nothing: declaring part of it would leave a field that no value can reach.
bool GoesOnBelowAField(const std::vector<std::string>& pieces, size_t nodeCount) {
  for (size_t i = 2; i + 1 < 2 + nodeCount; ++i) {
    if (CScriptNode::NamesField(pieces[i])) return true;
  }
  if (nodeCount == 0 || !CScriptNode::NamesField(pieces[1 + nodeCount])) return false;
  size_t after = pieces.size() - (2 + nodeCount);
  return after > 1;
}

std::optional<DeclaredPath> ParseDeclaredPath(std::string_view path) {
  std::vector<std::string> pieces = PiecesOf(path);
  if (pieces.size() < 2) return std::nullopt;
  DeclaredPath declared{pieces[0] + "." + pieces[1], {}};
  for (size_t i = 2; i < pieces.size() && pieces[i] != "Image"; ++i) {
    declared.nodes.push_back(pieces[i]);
  }
  if (GoesOnBelowAField(pieces, declared.nodes.size())) return std::nullopt;
  return declared;
}

// The rest of a path after its first two non-empty pieces; none when it has fewer.
std::optional<std::pair<std::string, std::string_view>> SplitTopName(std::string_view path) {
  std::string first;
  std::string second;
  for (std::string* piece : {&first, &second}) {
    size_t start = path.find_first_not_of('.');
    if (start == std::string_view::npos) return std::nullopt;
    size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    *piece = std::string(path.substr(start, end - start));
    path = end < path.size() ? path.substr(end + 1) : std::string_view();
  }
  return std::make_pair(first + "." + second, path);
}

// Text-mode line ends: every line feed reaches the file as carriage return and line feed.
std::string WithCrLf(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

bool Report(std::string_view what, const std::string& filePath, int error) {
  std::string text(what);
  text += " \"" + filePath + "\": " + std::strerror(error);
  ErrorDisplay::Show(text);
  return false;
}

}  // namespace

CThemeScript::CThemeScript() = default;
CThemeScript::~CThemeScript() = default;

bool CThemeScript::DeclarePath(const std::string& path) {
  std::optional<DeclaredPath> declared = ParseDeclaredPath(path);
  if (!declared) return true;
  CScriptTable* table = AddChild(declared->topName);
  for (const std::string& name : declared->nodes) {
    bool field = CScriptNode::NamesField(name);
    CScriptNode* child = table->AddChild(
        name, field ? CScriptTable::ChildType::Field : CScriptTable::ChildType::Table);
    table = dynamic_cast<CScriptTable*>(child);
    if (table == nullptr) break;
  }
  return true;
}

bool CThemeScript::SetValue(const std::string& path, const std::string& value) {
  auto split = SplitTopName(path);
  if (!split) return false;
  CScriptTable* table = FindChild(split->first);
  return table != nullptr && table->SetValue(split->second, value);
}

bool CThemeScript::WriteFile(const std::string& filePath) const {
  CFile file = CFile::CreateForWrite(filePath);
  if (!file.IsOpen()) return Report("Cannot create the file", filePath, errno);
  if (!file.Write(WithCrLf(Text()))) return Report("Cannot write the file", filePath, errno);
  if (!file.Close()) return Report("Cannot close the file", filePath, errno);
  return true;
}

CScriptTable* CThemeScript::FindChild(const std::string& name) const {
  auto found = m_index.find(name);
  return found == m_index.end() ? nullptr : found->second;
}

CScriptTable* CThemeScript::AddChild(const std::string& name) {
  if (CScriptTable* existing = FindChild(name)) return existing;
  m_tables.push_back(std::make_unique<CScriptTable>(name));
  m_index.emplace(name, m_tables.back().get());
  return m_tables.back().get();
}

std::string CThemeScript::Text() const {
  std::string text(kHeader);
  for (const auto& table : m_tables) {
    table->Write(text);
    text += '\n';
  }
  return text;
}
