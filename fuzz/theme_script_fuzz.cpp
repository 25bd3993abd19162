// Fuzzes the theme script model and writer with paths and values, then the compiler on the
// written "theme.lua": whatever the values, the file is the model's text and valid Lua, and a
// path given a value right after it was declared leaves no field without one.
//
// The input is a list of records: an operation byte, then the path and the value, each ended by
// a '\' and one other byte ("\\" stands for one '\'). Operation bits 0-1: declare and set,
// declare and set an image (".Image" appended), set only, declare only; bit 2: the path is
// taken as it is, else its pieces are turned into Lua names (as the handsets' tag files write
// them). Values are always taken as they are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "SkinCompiler.h"
#include "platform/FileSystem.h"
#include "script/ScriptField.h"
#include "script/ScriptTable.h"
#include "script/ThemeScript.h"

namespace {

constexpr size_t kMaxPieces = 12;
constexpr size_t kMaxPathBytes = 512;
constexpr size_t kMaxValueBytes = 2048;

constexpr std::array<std::string_view, 22> kLuaKeywords = {
    "and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
    "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
    "repeat",   "return", "then", "true", "until",  "while"};

const CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("theme-script");
  return scratch;
}

bool IsNameByte(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return letter || (!first && c >= '0' && c <= '9');
}

bool IsKeyword(std::string_view piece) {
  for (std::string_view keyword : kLuaKeywords) {
    if (piece == keyword) return true;
  }
  return false;
}

bool IsLuaName(std::string_view piece) {
  if (piece.empty() || IsKeyword(piece)) return false;
  for (size_t i = 0; i < piece.size(); ++i) {
    if (!IsNameByte(piece[i], i == 0)) return false;
  }
  return true;
}

std::vector<std::string_view> Pieces(std::string_view path) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) pieces.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// A path whose script text Lua reads: few pieces, each a Lua name.
bool IsPlainPath(std::string_view path) {
  std::vector<std::string_view> pieces = Pieces(path);
  if (pieces.size() > kMaxPieces + 1) return false;  // the Image marker may follow
  for (std::string_view piece : pieces) {
    if (!IsLuaName(piece)) return false;
  }
  return true;
}

// Keeps the dots (empty pieces included) and turns every piece into a Lua name.
std::string LuaNamePath(std::string_view raw) {
  std::string path;
  size_t pieces = 0;
  for (size_t start = 0; start <= raw.size() && pieces < kMaxPieces;) {
    size_t end = raw.find('.', start);
    if (end == std::string_view::npos) end = raw.size();
    std::string piece;
    for (char c : raw.substr(start, end - start)) piece += IsNameByte(c, false) ? c : '_';
    if (!piece.empty()) {
      if (!IsNameByte(piece[0], true)) piece.insert(0, "n");
      if (IsKeyword(piece)) piece += '_';
      ++pieces;
    }
    if (start > 0) path += '.';
    path += piece;
    start = end + 1;
  }
  return path;
}

class CRecordReader {
 public:
  explicit CRecordReader(std::string_view bytes) : m_bytes(bytes) {}
  bool AtEnd() const { return m_bytes.empty(); }
  uint8_t Byte() {
    uint8_t value = static_cast<uint8_t>(m_bytes.front());
    m_bytes.remove_prefix(1);
    return value;
  }
  std::string Text(size_t maxBytes) {
    std::string text;
    while (!m_bytes.empty() && text.size() < maxBytes) {
      char c = static_cast<char>(Byte());
      if (c == '\\' && !m_bytes.empty() && Byte() != '\\') break;
      text += c;
    }
    return text;
  }

 private:
  std::string_view m_bytes;
};

// A declared field that never got a value is written "name = ;", which no Lua reads.
bool HasBareField(const CScriptTable& table) {
  for (const auto& child : table.Children()) {
    if (const auto* field = dynamic_cast<const CScriptField*>(child.get())) {
      if (field->GetText().empty()) return true;
    } else if (HasBareField(static_cast<const CScriptTable&>(*child))) {
      return true;
    }
  }
  return false;
}

std::string WithCrLf(std::string_view text) {
  std::string bytes;
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

bool LuaLoads(const std::string& chunk, std::string& error) {
  lua_State* state = luaL_newstate();
  FuzzCheck(state != nullptr, "cannot make a Lua state");
  bool loaded = luaL_loadbufferx(state, chunk.data(), chunk.size(), "theme.lua", "t") == LUA_OK;
  if (!loaded) error = lua_tostring(state, -1);
  lua_close(state);
  return loaded;
}

// The compiler resolves image paths against the current folder, the theme folder.
void CompileInThemeFolder(const std::string& scriptPath) {
  auto before = FileSystem::CurrentFolder();
  FuzzCheck(before && FileSystem::SetCurrentFolder(Scratch().Path()), "cannot enter the scratch");
  CSkinCompiler compiler;
  CSkin skin;
  std::string error;
  bool compiled = compiler.Compile(THEMEC_COMPANION, scriptPath, skin, error);
  FuzzCheck(compiled || !error.empty(), "a failed compilation names its reason");
  FuzzCheck(FileSystem::SetCurrentFolder(*before), "cannot leave the scratch");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Scratch().MakeFolder("res/images");
  FuzzCheck(Scratch().WriteFile("res/images/idle.png", "not really a picture"),
            "cannot write the image");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CRecordReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  CThemeScript script;
  bool plainPaths = true;
  bool declaredOnly = false;
  while (!reader.AtEnd()) {
    uint8_t operation = reader.Byte();
    std::string path = reader.Text(kMaxPathBytes);
    std::string value = reader.Text(kMaxValueBytes);
    if ((operation & 4) == 0) path = LuaNamePath(path);
    if ((operation & 3) == 1) path += ".Image";
    if ((operation & 3) != 2) {
      FuzzCheck(script.DeclarePath(path), "declaring a path never fails");
      plainPaths = plainPaths && IsPlainPath(path);
    }
    if ((operation & 3) != 3) script.SetValue(path, value);
    declaredOnly = declaredOnly || (operation & 3) == 3;
  }

  const std::string scriptPath = Scratch() / "theme.lua";
  FuzzCheck(script.WriteFile(scriptPath), "cannot write theme.lua");
  const std::string written = ReadWholeFile(scriptPath);
  FuzzCheck(written == WithCrLf(script.Text()), "theme.lua holds the model's text");

  bool bareField = false;
  for (const auto& table : script.Tables()) bareField = bareField || HasBareField(*table);
  // A conversion gives every path a value right after declaring it: no field stays bare then.
  FuzzCheck(declaredOnly || !bareField, "a field declared and set at once has no value");
  std::string error;
  if (plainPaths && !bareField && !LuaLoads(written, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    FuzzCheck(false, "theme.lua is not valid Lua");
  }
  CompileInThemeFolder(scriptPath);
  return 0;
}
