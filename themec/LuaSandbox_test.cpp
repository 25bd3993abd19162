// Tests of the sandbox: the bounds, the functions taken away and kept, read-only library tables
// and the refusal of precompiled chunks.
#include "LuaSandbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;

// A sandbox with a script table "Data", locked down as for a theme script.
class SandboxTest : public ::testing::Test {
 protected:
  // Each call builds a fresh sandbox with the given limits, so no counter, global or broken bound
  // carries over from one script to the next. The sandbox stays in m_sandbox after a failure too,
  // so a test can still ask for its broken bound or look at its stack. A missing state or a failed
  // lock-down also returns false, which is why tests that expect a failure check the message as
  // well.
  bool Run(const std::string& script, std::string& error, const LuaLimits& limits = LuaLimits()) {
    m_sandbox = std::make_unique<CLuaSandbox>(limits);
    if (!m_sandbox->IsReady()) {
      error = "no state";
      return false;
    }
    // The table has to exist before LockDown, which is given its name: only then does it stay
    // writable and out of the recorded own globals.
    lua_newtable(m_sandbox->State());
    lua_setglobal(m_sandbox->State(), "Data");
    if (!m_sandbox->LockDown({"Data"})) {
      error = "no lock-down";
      return false;
    }
    std::string path = m_folder.WriteFile("script.lua", script);
    return m_sandbox->RunFile(path, "script.lua", 0, 0, error);
  }

  CTempFolder m_folder;
  std::unique_ptr<CLuaSandbox> m_sandbox;
};

TEST_F(SandboxTest, BrokenBoundsStopTheScriptWithAMessage) {
  struct Case {
    const char* name;
    LuaLimits limits;
    std::string script;
    std::string expected;
    CLuaSandbox::Bound bound;
  };
  // Each of these limit sets tightens one bound and keeps the defaults for the other two, so that
  // the bound under test is the one that breaks first.
  LuaLimits fewInstructions;
  fewInstructions.instructions = 1'000'000;
  LuaLimits littleMemory;
  littleMemory.memoryBytes = size_t{4} << 20;
  LuaLimits shortTime;
  shortTime.time = std::chrono::milliseconds(100);
  // Twenty doublings make a string of 2^20 characters, 1 MiB. Each later s .. 'y' copies all of it
  // in a handful of instructions, so 100 ms pass long before the default 100,000,000 instructions
  // are used up.
  const std::string longString = "local s = 'x' for i = 1, 20 do s = s .. s end\n";
  const std::vector<Case> cases = {
      {"endless loop", fewInstructions, "\nwhile true do end",
       "script.lua:2: the script ran more than 1000000 instructions",
       CLuaSandbox::Bound::Instructions},
      {"endless recursion of calls", fewInstructions, "local function f() return f() end f()",
       "ran more than 1000000 instructions", CLuaSandbox::Bound::Instructions},
      {"table bomb", littleMemory, "local t = {} for i = 1, 1e8 do t[i] = i end",
       "script.lua: the script needs more than 4 MiB of memory", CLuaSandbox::Bound::Memory},
      {"string bomb", littleMemory, "local s = 'x' while true do s = s .. s end",
       "needs more than 4 MiB", CLuaSandbox::Bound::Memory},
      {"slow instructions", shortTime, longString + "while true do local t = s .. 'y' end",
       "the script ran longer than 100 ms", CLuaSandbox::Bound::Time},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Run(c.script, error, c.limits)) << "case: " << c.name;
    EXPECT_THAT(error, HasSubstr(c.expected)) << "case: " << c.name;
    EXPECT_EQ(m_sandbox->BrokenBound(), c.bound) << "case: " << c.name;
  }
}

TEST_F(SandboxTest, UnsafeFunctionsAreGone) {
  // The entries are Lua expressions, not just names. The ones starting with ('') look the function
  // up through the metatable of strings, which would still reach it if only the global string
  // table had been replaced.
  const std::vector<std::string> gone = {"load",
                                         "loadfile",
                                         "dofile",
                                         "loadstring",
                                         "collectgarbage",
                                         "getmetatable",
                                         "setmetatable",
                                         "rawset",
                                         "pcall",
                                         "xpcall",
                                         "print",
                                         "warn",
                                         "require",
                                         "io",
                                         "os",
                                         "debug",
                                         "package",
                                         "coroutine",
                                         "utf8",
                                         "string.dump",
                                         "string.rep",
                                         "string.find",
                                         "string.match",
                                         "string.gmatch",
                                         "string.gsub",
                                         "string.pack",
                                         "string.unpack",
                                         "table.move",
                                         "table.sort",
                                         "('').rep",
                                         "('').dump",
                                         "('').gsub",
                                         "('').find"};
  for (const auto& name : gone) {
    std::string error;
    // The script relies on assert having been kept, and for entries such as string.rep on the
    // library table still being there: indexing a missing table would raise an error and fail the
    // test.
    EXPECT_TRUE(Run("assert(" + name + " == nil)", error)) << name << " is still there: " << error;
  }
}

TEST_F(SandboxTest, HarmlessFunctionsStay) {
  const std::vector<std::string> kept = {
      "assert",        "error",        "ipairs",      "next",       "pairs",        "rawequal",
      "rawget",        "rawlen",       "select",      "tonumber",   "tostring",     "type",
      "string.format", "string.sub",   "string.byte", "('').upper", "table.concat", "table.insert",
      "table.remove",  "table.unpack", "math.floor",  "math.max"};
  for (const auto& name : kept) {
    std::string error;
    EXPECT_TRUE(Run("assert(type(" + name + ") == 'function')", error)) << name << ": " << error;
  }
  std::string error;
  // Calls a kept function as a method of a string and reads math.maxinteger, a constant, which the
  // lock-down must leave in place along with the functions.
  EXPECT_TRUE(Run("assert(('%d-%s'):format(7, 'x') == '7-x' and math.maxinteger > 0)", error))
      << error;
}

TEST_F(SandboxTest, LibraryTablesAreReadOnlyAndScriptTablesAreNot) {
  for (const std::string name : {"math", "string", "table"}) {
    std::string error;
    EXPECT_FALSE(Run(name + ".extra = 1", error)) << name;
    // The message is checked too, since Run also returns false when the sandbox could not be set
    // up.
    EXPECT_THAT(error, HasSubstr("'" + name + "' belongs to the compiler")) << name;
  }
  std::string error;
  EXPECT_TRUE(Run("Data.extra = 1 assert(Data.extra == 1)", error)) << error;
}

TEST_F(SandboxTest, OwnGlobalsLeaveOutTheScriptTables) {
  std::string error;
  // An empty script is enough here: Run performs the lock-down, and that is what records the own
  // globals.
  ASSERT_TRUE(Run("", error)) << error;
  lua_State* state = m_sandbox->State();
  m_sandbox->PushOwnGlobals();
  // Every lua_getfield pushes its result, nil included, so the table of own globals sinks from -1
  // to -2 and then -3. The final pop of four removes the three results and the table.
  EXPECT_EQ(lua_getfield(state, -1, "pairs"), LUA_TFUNCTION);
  EXPECT_EQ(lua_getfield(state, -2, "math"), LUA_TTABLE);
  EXPECT_EQ(lua_getfield(state, -3, "Data"), LUA_TNIL);
  lua_pop(state, 4);
}

// Compiles in an ordinary state and returns the bytecode without running it. The result is empty
// if compiling failed, which the caller asserts against.
std::string PrecompiledChunk() {
  lua_State* plain = luaL_newstate();
  std::string bytes;
  if (luaL_loadstring(plain, "Data.x = 1") == LUA_OK) {
    // lua_dump may hand over the bytes in several pieces, so the writer appends; returning 0 tells
    // it to go on. The lambda captures nothing because Lua takes a plain function pointer, and the
    // string travels through the last void pointer.
    lua_dump(
        plain,
        [](lua_State*, const void* data, size_t size, void* out) {
          static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
          return 0;
        },
        &bytes, 0);
  }
  lua_close(plain);
  return bytes;
}

TEST_F(SandboxTest, PrecompiledChunksAreRefused) {
  std::string chunk = PrecompiledChunk();
  ASSERT_FALSE(chunk.empty());
  std::string error;
  // The chunk only sets a field of Data, which exists and is writable here, so it would succeed if
  // it were loaded. The failure therefore comes from the refusal.
  EXPECT_FALSE(Run(chunk, error));
  EXPECT_THAT(error, HasSubstr("binary chunk"));
}

TEST_F(SandboxTest, ErrorsNameTheChunkAndTheLine) {
  std::string error;
  EXPECT_FALSE(Run("\r\n\r\nerror('boom')\r\n", error));
  EXPECT_EQ(error, "script.lua:3: boom");
}

TEST_F(SandboxTest, MessagesWithoutAPositionGetTheChunkName) {
  std::string error;
  // Every brace opens a nested table constructor, and the parser goes one level deeper until Lua
  // gives up. That message comes without a position, so the chunk name has to be put in front of
  // it.
  EXPECT_FALSE(Run("x = " + std::string(100000, '{'), error));
  EXPECT_EQ(error, "script.lua: C stack overflow");
}

TEST_F(SandboxTest, AMissingFileIsReported) {
  CLuaSandbox sandbox{LuaLimits()};
  ASSERT_TRUE(sandbox.IsReady());
  std::string error;
  EXPECT_FALSE(sandbox.RunFile(m_folder / "gone.lua", "gone.lua", 0, 0, error));
  EXPECT_THAT(error, HasSubstr("cannot open"));
  // A failed run leaves nothing on the stack, neither results nor the error message.
  EXPECT_EQ(lua_gettop(sandbox.State()), 0);
}

TEST_F(SandboxTest, ArgumentsAndResultsPassThrough) {
  CLuaSandbox sandbox{LuaLimits()};
  ASSERT_TRUE(sandbox.IsReady());
  // The chunk receives the two values as its varargs, 20 as a and 22 as b. The call consumes them
  // and leaves one result, hence a stack height of 1 at the end.
  lua_pushinteger(sandbox.State(), 20);
  lua_pushinteger(sandbox.State(), 22);
  std::string error;
  ASSERT_TRUE(sandbox.RunFile(m_folder.WriteFile("add.lua", "local a, b = ...\nreturn a + b"),
                              "add.lua", 2, 1, error))
      << error;
  EXPECT_EQ(lua_tointeger(sandbox.State(), -1), 42);
  EXPECT_EQ(lua_gettop(sandbox.State()), 1);
}

}  // namespace
