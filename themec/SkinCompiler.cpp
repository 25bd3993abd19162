// The compile steps: companion, lock-down, script, collection.
#include "SkinCompiler.h"

#include "SkinCollector.h"

namespace {

// A compile runs two Lua files in one fresh sandbox. The companion goes first, gets the host's
// functions as its argument and returns table names. The sandbox is then locked down around those
// names before the theme script runs, and the globals it leaves are collected into the skin. The
// first step that fails ends the compile.
constexpr const char* kCompanionChunk = "themec.lua";
constexpr lua_Integer kMaxScriptTables = 64;

// The names the companion returned: the tables it made for the script to fill.
std::vector<std::string> ScriptTableNames(lua_State* state, int list) {
  std::vector<std::string> names;
  if (lua_type(state, list) != LUA_TTABLE) return names;
  // Reading stops at the first entry that is not a string, so {"A", 5, "B"} gives just "A"; a
  // number is not converted.
  for (lua_Integer i = 1; i <= kMaxScriptTables; ++i) {
    bool isName = lua_rawgeti(state, list, i) == LUA_TSTRING;
    if (isName) names.emplace_back(lua_tostring(state, -1));
    lua_pop(state, 1);
    if (!isName) break;
  }
  return names;
}

}  // namespace

bool CSkinCompiler::Compile(const std::string& companionPath, const std::string& scriptPath,
                            CSkin& skin, std::string& error) {
  // Without this, image paths accepted by an earlier compile would skip their file check, and its
  // warnings would mix with the new ones.
  m_host.Clear();
  CLuaSandbox sandbox(m_limits);
  if (!sandbox.IsReady()) {
    error = "cannot start the Lua interpreter";
    return false;
  }
  if (!RunCompanion(sandbox, companionPath, error)) return false;
  if (!sandbox.RunFile(scriptPath, scriptPath, 0, 0, error)) return false;

  lua_State* state = sandbox.State();
  sandbox.PushOwnGlobals();
  CSkinCollector collector(state);
  // Collect reads the table pushed just above and leaves the stack as it was, so the single pop
  // below fits success and failure alike.
  bool collected = collector.Collect(-1, skin, error);
  lua_pop(state, 1);
  return collected;
}

bool CSkinCompiler::RunCompanion(CLuaSandbox& sandbox, const std::string& companionPath,
                                 std::string& error) {
  lua_State* state = sandbox.State();
  if (!m_host.Push(state)) {
    error = "cannot prepare the companion file's functions";
    return false;
  }
  if (!sandbox.RunFile(companionPath, kCompanionChunk, 1, 1, error)) {
    error = "the companion file " + companionPath + " failed: " + error;
    return false;
  }
  std::vector<std::string> scriptTables = ScriptTableNames(state, -1);
  lua_pop(state, 1);
  if (scriptTables.empty()) {
    error = "the companion file " + companionPath + " named no tables for the script";
    return false;
  }
  if (!sandbox.LockDown(scriptTables)) {
    error = "cannot close the sandbox around the theme script";
    return false;
  }
  return true;
}
