// Bounded, stripped-down Lua states for theme scripts.
//
// Lua raises errors with longjmp, so every function here that may be left by a Lua error holds
// only trivially destructible locals; C++ objects live in frames outside the protected calls.
#include "LuaSandbox.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/File.h"

namespace {

// How often the count hook looks at the instruction and time bounds. A single instruction can
// take long (a comparison of two long strings), so the step is kept small.
constexpr int kHookStep = 256;
// How many allocations pass between two looks at the clock.
constexpr unsigned kClockStep = 64;

// Registry key of the compiler's own globals; only its address matters.
char ownGlobalsKey = 0;

// Base functions a script may keep: none reaches the system, loads code, changes metatables
// or catches errors (a caught error would let a script run on past a broken bound).
constexpr std::array<const char*, 12> kSafeBaseFunctions = {
    "assert", "error",  "ipairs", "next",     "pairs",    "rawequal",
    "rawget", "rawlen", "select", "tonumber", "tostring", "type"};

// Library functions that finish in time proportional to the memory they touch. Left out:
// string.rep and table.move (they can loop for ages over nothing), the pattern functions
// (backtracking can take exponential time), table.sort (a sort of long equal strings compares
// them in full every time), string.dump, string.pack and friends (not needed).
const std::vector<const char*> kStringFunctions = {"byte",  "char",    "format", "len",
                                                   "lower", "reverse", "sub",    "upper"};
const std::vector<const char*> kTableFunctions = {"concat", "insert", "pack", "remove", "unpack"};

bool IsNamed(const char* name, const std::vector<std::string>& names) {
  for (const auto& candidate : names) {
    if (candidate == name) return true;
  }
  return false;
}

bool IsSafeBaseFunction(const char* name) {
  for (const char* safe : kSafeBaseFunctions) {
    if (std::strcmp(name, safe) == 0) return true;
  }
  return false;
}

// Raises the error with the position of the running Lua function, as luaL_error would from
// a function called by it; a hook has no caller level of its own.
int RaiseHere(lua_State* state, const char* text) {
  lua_Debug where{};
  if (lua_getstack(state, 0, &where) != 0 && lua_getinfo(state, "Sl", &where) != 0 &&
      where.currentline > 0) {
    lua_pushfstring(state, "%s:%d: %s", where.short_src, where.currentline, text);
  } else {
    lua_pushstring(state, text);
  }
  return lua_error(state);
}

// Lua puts the chunk's name (shortened from the front to "..." when long) before the messages
// it can place; the few it cannot place, such as a parser nested too deep, get the name here.
std::string WithChunkName(std::string message, std::string_view chunkName) {
  if (message.starts_with(chunkName) || message.starts_with("...")) return message;
  return std::string(chunkName) + ": " + message;
}

int RefuseChange(lua_State* state) {
  return luaL_error(state, "'%s' belongs to the compiler and cannot be changed",
                    lua_tostring(state, lua_upvalueindex(1)));
}

// Feeds lua_load from an open file in chunks, so a large script is never held whole.
struct ChunkReader {
  CFile* file = nullptr;
  bool failed = false;
  std::array<char, 64 * 1024> buffer{};
};

const char* ReadChunk(lua_State*, void* data, size_t* size) {
  auto* reader = static_cast<ChunkReader*>(data);
  long got = reader->file->Read(reader->buffer.data(), reader->buffer.size());
  if (got < 0) {
    reader->failed = true;
    got = 0;
  }
  *size = static_cast<size_t>(got);
  return got > 0 ? reader->buffer.data() : nullptr;
}

int OpenLibraries(lua_State* state) {
  luaL_requiref(state, LUA_GNAME, luaopen_base, 1);
  luaL_requiref(state, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(state, LUA_TABLIBNAME, luaopen_table, 1);
  luaL_requiref(state, LUA_MATHLIBNAME, luaopen_math, 1);
  lua_settop(state, 0);
  return 0;
}

void RemoveUnsafeBaseFunctions(lua_State* state) {
  lua_pushglobaltable(state);
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    bool unsafe = lua_type(state, -2) == LUA_TSTRING && lua_iscfunction(state, -1) &&
                  !IsSafeBaseFunction(lua_tostring(state, -2));
    lua_pop(state, 1);
    if (unsafe) {
      lua_pushvalue(state, -1);
      lua_pushnil(state);
      lua_rawset(state, -4);  // clearing a field during the traversal is allowed
    }
  }
  lua_pop(state, 1);
}

// Replaces the library table by a new one holding only the kept functions; returns with the
// new table pushed.
void ShrinkLibrary(lua_State* state, const char* name, const std::vector<const char*>& keep) {
  lua_newtable(state);
  if (lua_getglobal(state, name) == LUA_TTABLE) {
    for (const char* function : keep) {
      lua_getfield(state, -1, function);
      lua_setfield(state, -3, function);
    }
  }
  lua_pop(state, 1);
  lua_pushvalue(state, -1);
  lua_setglobal(state, name);
}

// Strings reach their functions through their metatable; it must offer the shrunk table only.
void ShrinkStringMethods(lua_State* state) {
  ShrinkLibrary(state, LUA_STRLIBNAME, kStringFunctions);
  lua_pushliteral(state, "");
  if (lua_getmetatable(state, -1) != 0) {
    lua_pushvalue(state, -3);
    lua_setfield(state, -2, "__index");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
    lua_pop(state, 1);
  }
  lua_pop(state, 2);
}

// Pushes a table that reads through to the table at the index and refuses every assignment.
void PushReadOnlyView(lua_State* state, int table, const char* name) {
  table = lua_absindex(state, table);
  lua_newtable(state);
  lua_createtable(state, 0, 3);
  lua_pushvalue(state, table);
  lua_setfield(state, -2, "__index");
  lua_pushstring(state, name);
  lua_pushcclosure(state, RefuseChange, 1);
  lua_setfield(state, -2, "__newindex");
  lua_pushboolean(state, 0);
  lua_setfield(state, -2, "__metatable");
  lua_setmetatable(state, -2);
}

void MakeTablesReadOnly(lua_State* state, const std::vector<std::string>& scriptTables) {
  lua_pushglobaltable(state);
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    if (lua_type(state, -2) == LUA_TSTRING && lua_type(state, -1) == LUA_TTABLE) {
      const char* name = lua_tostring(state, -2);
      if (std::strcmp(name, LUA_GNAME) != 0 && !IsNamed(name, scriptTables)) {
        PushReadOnlyView(state, -1, name);
        lua_pushvalue(state, -3);
        lua_insert(state, -2);
        lua_rawset(state, -5);  // replacing a value during the traversal is allowed
      }
    }
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
}

void RecordOwnGlobals(lua_State* state, const std::vector<std::string>& scriptTables) {
  lua_newtable(state);
  lua_pushglobaltable(state);
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    bool own =
        lua_type(state, -2) != LUA_TSTRING || !IsNamed(lua_tostring(state, -2), scriptTables);
    if (own) {
      lua_pushvalue(state, -2);
      lua_insert(state, -2);
      lua_rawset(state, -5);
    } else {
      lua_pop(state, 1);
    }
  }
  lua_pop(state, 1);
  lua_rawsetp(state, LUA_REGISTRYINDEX, &ownGlobalsKey);
}

int LockDownProtected(lua_State* state) {
  const auto& scriptTables =
      *static_cast<const std::vector<std::string>*>(lua_touserdata(state, 1));
  RemoveUnsafeBaseFunctions(state);
  ShrinkStringMethods(state);
  ShrinkLibrary(state, LUA_TABLIBNAME, kTableFunctions);
  lua_pop(state, 1);
  MakeTablesReadOnly(state, scriptTables);
  RecordOwnGlobals(state, scriptTables);
  return 0;
}

}  // namespace

CLuaSandbox::CLuaSandbox(const LuaLimits& limits)
    : m_limits(limits), m_deadline(std::chrono::steady_clock::now() + limits.time) {
  m_state = lua_newstate(&CLuaSandbox::Allocate, this);
  if (m_state == nullptr) return;
  lua_pushcfunction(m_state, OpenLibraries);
  if (lua_pcall(m_state, 0, 0, 0) != LUA_OK) {
    lua_close(m_state);
    m_state = nullptr;
    return;
  }
  lua_sethook(m_state, &CLuaSandbox::CountHook, LUA_MASKCOUNT, kHookStep);
}

CLuaSandbox::~CLuaSandbox() {
  if (m_state != nullptr) lua_close(m_state);
}

CLuaSandbox& CLuaSandbox::Of(lua_State* state) {
  void* self = nullptr;
  lua_getallocf(state, &self);
  return *static_cast<CLuaSandbox*>(self);
}

void* CLuaSandbox::Allocate(void* self, void* block, size_t oldSize, size_t newSize) {
  auto& sandbox = *static_cast<CLuaSandbox*>(self);
  size_t held = block != nullptr ? oldSize : 0;  // for a new block oldSize is a type tag
  if (newSize == 0) {
    std::free(block);
    sandbox.m_used -= held;
    return nullptr;
  }
  if (newSize > held) {
    if (sandbox.m_used - held + newSize > sandbox.m_limits.memoryBytes) return nullptr;
    if (++sandbox.m_allocations % kClockStep == 0 && sandbox.PastDeadline()) return nullptr;
  }
  void* moved = std::realloc(block, newSize);
  if (moved == nullptr) return newSize <= held ? block : nullptr;  // Lua relies on shrinking
  sandbox.m_used = sandbox.m_used - held + newSize;
  return moved;
}

void CLuaSandbox::CountHook(lua_State* state, lua_Debug*) {
  CLuaSandbox& sandbox = Of(state);
  sandbox.m_executed += kHookStep;
  if (sandbox.m_executed > sandbox.m_limits.instructions) {
    if (sandbox.m_broken == Bound::None) sandbox.m_broken = Bound::Instructions;
  } else if (!sandbox.PastDeadline()) {
    return;
  }
  std::array<char, 160> text{};
  if (sandbox.m_broken == Bound::Instructions) {
    std::snprintf(text.data(), text.size(), "the script ran more than %llu instructions",
                  static_cast<unsigned long long>(sandbox.m_limits.instructions));
  } else {
    std::snprintf(text.data(), text.size(), "the script ran longer than %lld ms",
                  static_cast<long long>(sandbox.m_limits.time.count()));
  }
  RaiseHere(state, text.data());
}

bool CLuaSandbox::PastDeadline() {
  if (m_broken == Bound::Time) return true;
  if (std::chrono::steady_clock::now() <= m_deadline) return false;
  if (m_broken == Bound::None) m_broken = Bound::Time;
  return true;
}

std::string CLuaSandbox::BoundMessage(std::string_view chunkName) const {
  std::string text(chunkName);
  if (m_broken == Bound::Time) {
    return text + ": the script ran longer than " + std::to_string(m_limits.time.count()) + " ms";
  }
  return text + ": the script needs more than " + std::to_string(m_limits.memoryBytes >> 20) +
         " MiB of memory";
}

bool CLuaSandbox::RunFile(const std::string& path, std::string_view chunkName, int nargs,
                          int nresults, std::string& error) {
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) {
    lua_pop(m_state, nargs);
    error = "cannot open " + path;
    return false;
  }
  ChunkReader reader;
  reader.file = &file;
  std::string name(1, '@');  // Lua names a file chunk by "@" and its name
  name += chunkName;
  int status = lua_load(m_state, ReadChunk, &reader, name.c_str(), "t");
  if (status == LUA_OK && reader.failed) {
    lua_pop(m_state, 1);
    lua_pushfstring(m_state, "cannot read %s", path.c_str());
    status = LUA_ERRFILE;
  }
  if (status == LUA_OK) {
    lua_insert(m_state, -(nargs + 1));
    status = lua_pcall(m_state, nargs, nresults, 0);
    if (status == LUA_OK) return true;
  } else {
    lua_insert(m_state, -(nargs + 1));
    lua_pop(m_state, nargs);
  }
  if (status == LUA_ERRMEM && m_broken == Bound::None) m_broken = Bound::Memory;
  if (status == LUA_ERRMEM) {
    error = BoundMessage(chunkName);
  } else if (lua_type(m_state, -1) == LUA_TSTRING) {
    error = WithChunkName(lua_tostring(m_state, -1), chunkName);
  } else {
    error = std::string(chunkName) + ": the script raised an error (a " +
            luaL_typename(m_state, -1) + " value)";
  }
  lua_pop(m_state, 1);
  return false;
}

bool CLuaSandbox::LockDown(const std::vector<std::string>& scriptTables) {
  lua_pushcfunction(m_state, LockDownProtected);
  lua_pushlightuserdata(m_state, const_cast<std::vector<std::string>*>(&scriptTables));
  if (lua_pcall(m_state, 1, 0, 0) == LUA_OK) return true;
  lua_pop(m_state, 1);
  return false;
}

void CLuaSandbox::PushOwnGlobals() const {
  lua_rawgetp(m_state, LUA_REGISTRYINDEX, &ownGlobalsKey);
}
