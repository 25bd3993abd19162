// Turns the tables a theme script built in a Lua state into a skin tree, checking every value.
#pragma once

#include <cstddef>
#include <lua.hpp>
#include <string>
#include <unordered_set>

#include "Skin.h"

class CSkinCollector {
 public:
  // Bounds that keep a hostile script from making the skin (and this process) huge: shared
  // tables can make a small script name a tree far larger than its own memory.
  static constexpr size_t kMaxNodes = 200'000;
  static constexpr size_t kMaxTextBytes = size_t{16} << 20;

  explicit CSkinCollector(lua_State* state) : m_state(state) {}

  // Fills the skin from the global table, leaving out every global whose value is still the one
  // the table at ownGlobals (name to value) records. Images are listed once each, sorted by
  // path. False with a message naming the field on a value the skin cannot hold. The Lua stack
  // is left as it was; no Lua error is raised.
  bool Collect(int ownGlobals, CSkin& skin, std::string& error);

 private:
  bool CollectTable(int table, const std::string& path, int depth, CSkin::Node& node);
  bool CollectEntry(const std::string& path, int depth, CSkin::Node& node);
  bool CollectValue(int value, const std::string& path, int depth, CSkin::Node& node);
  bool CollectNumber(int value, const std::string& path, CSkin::Node& node);
  bool CollectUserdata(int value, const std::string& path, CSkin::Node& node);
  bool CheckName(int key, const std::string& tablePath, std::string& name);
  bool IsOwnGlobal(int key, int value) const;
  bool CountText(size_t bytes);
  bool Fail(std::string message);

  lua_State* m_state;
  int m_ownGlobals = 0;
  size_t m_nodes = 0;
  size_t m_textBytes = 0;
  std::unordered_set<const void*> m_open;  // tables on the way from the root to the current one
  std::string m_error;
};
