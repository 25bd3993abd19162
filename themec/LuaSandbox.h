// A Lua 5.4 state for untrusted scripts: only functions that cannot reach the system or hang in
// one call, and bounds on memory, executed instructions and running time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <vector>

struct LuaLimits {
  size_t memoryBytes = size_t{64} << 20;
  uint64_t instructions = 100'000'000;
  std::chrono::milliseconds time{10'000};
};

class CLuaSandbox {
 public:
  enum class Bound { None, Memory, Instructions, Time };

  explicit CLuaSandbox(const LuaLimits& limits);
  ~CLuaSandbox();
  CLuaSandbox(const CLuaSandbox&) = delete;
  CLuaSandbox& operator=(const CLuaSandbox&) = delete;

  // False when the state could not be made; nothing else may be called then.
  bool IsReady() const { return m_state != nullptr; }
  lua_State* State() const { return m_state; }

  // Loads the text chunk in the file (never a precompiled one) and calls it with the nargs values
  // on top of the stack, leaving nresults values. False with a message naming the chunk on any
  // failure, a broken bound included.
  bool RunFile(const std::string& path, std::string_view chunkName, int nargs, int nresults,
               std::string& error);

  // Leaves the globals only what an untrusted script may use: every C function of the base
  // library that is not known to be harmless goes, the library tables shrink to their harmless
  // functions, and every global table but _G and the named ones becomes read-only. The globals
  // that remain, apart from the named ones, are recorded as the compiler's own. False when that
  // could not be done completely; no script may run then.
  bool LockDown(const std::vector<std::string>& scriptTables);

  // Pushes the table of the compiler's own globals (name to value) recorded by LockDown.
  void PushOwnGlobals() const;

  Bound BrokenBound() const { return m_broken; }
  size_t MemoryInUse() const { return m_used; }

 private:
  static void* Allocate(void* self, void* block, size_t oldSize, size_t newSize);
  static void CountHook(lua_State* state, lua_Debug* where);
  static CLuaSandbox& Of(lua_State* state);

  bool PastDeadline();
  std::string BoundMessage(std::string_view chunkName) const;

  LuaLimits m_limits;
  lua_State* m_state = nullptr;
  size_t m_used = 0;
  uint64_t m_executed = 0;
  unsigned m_allocations = 0;
  std::chrono::steady_clock::time_point m_deadline;
  Bound m_broken = Bound::None;
};
