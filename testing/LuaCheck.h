// Lua 5.4 in the test's own process, taking a script as the standalone compiler ("luac -p") and
// interpreter would; for test programs linked with Lua.
#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "testing/TempFolder.h"

namespace LuaCheck {

struct StateCloser {
  void operator()(lua_State* state) const { lua_close(state); }
};
using State = std::unique_ptr<lua_State, StateCloser>;

// Loads the file as a chunk into the state; empty when Lua compiles it, else Lua's message.
inline std::string Load(lua_State* state, const std::string& path) {
  const std::string text = ReadFileBytes(path);
  if (luaL_loadbufferx(state, text.data(), text.size(), ("@" + path).c_str(), "t") == LUA_OK) {
    return "";
  }
  std::string message = lua_tostring(state, -1);
  lua_pop(state, 1);
  return message.empty() ? "error" : message;
}

// Empty when Lua compiles the file, else Lua's message.
inline std::string CompileError(const std::string& path) {
  State state(luaL_newstate());
  return Load(state.get(), path);
}

// Runs the file with the standard libraries and the arguments in "arg" (the file as arg[0]);
// empty when it ran to its end, else Lua's message. A call of os.exit is an error here, so that
// nothing in the script can end the test program.
inline std::string RunError(const std::string& path, const std::vector<std::string>& arguments) {
  State state(luaL_newstate());
  lua_State* L = state.get();
  luaL_openlibs(L);
  luaL_dostring(L, "os.exit = function(code) error('os.exit(' .. tostring(code) .. ')') end");
  lua_createtable(L, static_cast<int>(arguments.size()), 1);
  lua_pushstring(L, path.c_str());
  lua_rawseti(L, -2, 0);
  for (size_t i = 0; i < arguments.size(); ++i) {
    lua_pushlstring(L, arguments[i].data(), arguments[i].size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setglobal(L, "arg");
  if (std::string error = Load(L, path); !error.empty()) return error;
  if (lua_pcall(L, 0, 0, 0) == LUA_OK) return "";
  const char* message = lua_tostring(L, -1);
  return message != nullptr && *message != '\0' ? message : "error";
}

}  // namespace LuaCheck
