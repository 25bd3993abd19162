// Collects the skin tree from the Lua globals. Only Lua calls that neither allocate nor raise
// errors are made here, so no Lua error can unwind through these C++ frames.
#include "SkinCollector.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "ImagePathRules.h"
#include "SkinFormat.h"
#include "SkinHost.h"

namespace {

// Turns the Lua global table into a CSkin tree. Collect starts a depth-first walk in which
// CollectTable iterates over a table, CollectEntry checks one key and CollectValue converts by
// type, returning to CollectTable for nested tables. The node count, the text total and the set of
// open tables are shared by the whole walk and reset by Collect. Fail stores the message, and its
// false travels up through the callers to Collect, which restores the stack. Images are numbered
// only after a complete walk.
constexpr int kSlotsPerLevel = 6;

std::string TableName(const std::string& path) {
  return path.empty() ? std::string("the global table") : "table " + path;
}

std::string Join(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "." + name;
}

// Gives every image of the tree its index in the sorted, de-duplicated image list.
void ListImages(CSkin& skin) {
  // The map sorts the paths and drops duplicates, and emplace keeps the first entry. If A.icon and
  // B.icon name the same file, the list has one image, used by A.icon.
  std::map<std::string, std::string> firstUse;
  std::function<void(const CSkin::Node&, const std::string&)> find = [&](const CSkin::Node& table,
                                                                         const std::string& path) {
    for (const auto& entry : table.children) {
      std::string fieldPath = Join(path, entry.name);
      if (entry.node.kind == CSkin::Kind::Table) find(entry.node, fieldPath);
      if (entry.node.kind == CSkin::Kind::Image) firstUse.emplace(entry.node.text, fieldPath);
    }
  };
  find(skin.root, std::string());

  std::map<std::string, uint32_t> indexOf;
  skin.images.clear();
  for (const auto& [path, usedBy] : firstUse) {
    indexOf[path] = static_cast<uint32_t>(skin.images.size());
    CSkin::Image image;
    image.path = path;
    image.usedBy = usedBy;
    skin.images.push_back(std::move(image));
  }
  // Indexes need a second walk because they are known only once all paths are gathered: with b.png
  // met first and a.png later, a.png gets 0 and b.png 1.
  std::function<void(CSkin::Node&)> number = [&](CSkin::Node& table) {
    for (auto& entry : table.children) {
      if (entry.node.kind == CSkin::Kind::Table) number(entry.node);
      if (entry.node.kind == CSkin::Kind::Image) entry.node.image = indexOf[entry.node.text];
    }
  };
  number(skin.root);
}

}  // namespace

bool CSkinCollector::Collect(int ownGlobals, CSkin& skin, std::string& error) {
  int top = lua_gettop(m_state);
  // Made absolute because the walk pushes values, which would shift what a relative index refers
  // to.
  m_ownGlobals = lua_absindex(m_state, ownGlobals);
  m_nodes = 0;
  m_textBytes = 0;
  m_open.clear();
  // After a failure the skin may hold part of the tree, unsorted and without its image list, so it
  // is usable only when Collect returns true.
  skin = CSkin();
  bool collected = lua_checkstack(m_state, kSlotsPerLevel) != 0;
  if (collected) {
    lua_pushglobaltable(m_state);
    collected = CollectTable(lua_gettop(m_state), std::string(), 0, skin.root);
  } else {
    Fail("out of Lua stack space");
  }
  // Drops the global table along with the keys and values that a failed walk leaves behind at each
  // level.
  lua_settop(m_state, top);
  if (!collected) {
    error = m_error;
    return false;
  }
  ListImages(skin);
  return true;
}

bool CSkinCollector::CollectTable(int table, const std::string& path, int depth,
                                  CSkin::Node& node) {
  node.kind = CSkin::Kind::Table;
  // Asked for again at each level, since a key and a value of every enclosing table stay on the
  // stack during the descent.
  if (!lua_checkstack(m_state, kSlotsPerLevel)) return Fail("out of Lua stack space at " + path);
  const void* identity = lua_topointer(m_state, table);
  // The set holds only the tables between the root and this one. After A = {} and A.me = A the
  // second insert fails, while a table reached through two separate fields is accepted and copied
  // into both places.
  if (!m_open.insert(identity).second) {
    return Fail(TableName(path) + " is a table that also holds it; a skin is a tree, not a loop");
  }
  // A nil key starts the iteration. lua_next pops the key and pushes the next pair, so the loop
  // pops only the value and leaves the key for the next call.
  lua_pushnil(m_state);
  while (lua_next(m_state, table) != 0) {
    if (!CollectEntry(path, depth, node)) return false;
    lua_pop(m_state, 1);
  }
  m_open.erase(identity);
  // Lua gives no fixed order for table keys. Sorting makes the tree independent of it and gives
  // CSkin::Find the order its binary search needs.
  std::sort(node.children.begin(), node.children.end(),
            [](const CSkin::Entry& a, const CSkin::Entry& b) { return a.name < b.name; });
  return true;
}

// The key is at -2 and the value at -1 of the stack.
bool CSkinCollector::CollectEntry(const std::string& path, int depth, CSkin::Node& node) {
  int key = lua_absindex(m_state, -2);
  int value = lua_absindex(m_state, -1);
  // Skips own globals only at the top level and only while they hold their recorded value. A
  // script global pairs = 5 is collected as an integer field, whereas X.f = pairs is not skipped
  // and fails as a function.
  if (path.empty() && IsOwnGlobal(key, value)) return true;
  CSkin::Entry entry;
  if (!CheckName(key, path, entry.name)) return false;
  // Counted before the value is visited, so the limit also stops a walk in which shared tables are
  // copied many times over.
  if (++m_nodes > kMaxNodes) {
    return Fail("the skin would hold more than " + std::to_string(kMaxNodes) +
                " tables and fields");
  }
  if (!CollectValue(value, Join(path, entry.name), depth, entry.node)) return false;
  node.children.push_back(std::move(entry));
  return true;
}

bool CSkinCollector::CollectValue(int value, const std::string& path, int depth,
                                  CSkin::Node& node) {
  switch (lua_type(m_state, value)) {
    case LUA_TTABLE:
      // The global table has depth 0 and a table held directly by it depth 1, so tables at exactly
      // kMaxDepth are still accepted.
      if (depth + 1 > SkinFormat::kMaxDepth) {
        return Fail("table " + path + " is nested deeper than " +
                    std::to_string(SkinFormat::kMaxDepth) + " levels");
      }
      return CollectTable(value, path, depth + 1, node);
    case LUA_TNUMBER: return CollectNumber(value, path, node);
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(m_state, value, &length);
      if (!CountText(length)) return false;
      node.kind = CSkin::Kind::String;
      // Copied with its length because a Lua string may contain zero bytes.
      node.text.assign(text, length);
      return true;
    }
    case LUA_TBOOLEAN:
      node.kind = CSkin::Kind::Bool;
      node.integer = lua_toboolean(m_state, value);
      return true;
    case LUA_TUSERDATA: return CollectUserdata(value, path, node);
    default:
      return Fail("field " + path + " holds a " + luaL_typename(m_state, value) +
                  "; a skin holds only tables, images, colours, integers, strings and booleans");
  }
}

bool CSkinCollector::CollectNumber(int value, const std::string& path, CSkin::Node& node) {
  int exact = 0;
  // A float counts when it is exactly an integer (2^3 is 8.0).
  lua_Integer integer = lua_tointegerx(m_state, value, &exact);
  if (!exact) {
    // Seventeen significant digits identify a double exactly, so 0.1 is shown as
    // 0.10000000000000001.
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.17g", static_cast<double>(lua_tonumber(m_state, value)));
    return Fail("field " + path + " holds " + shown + ", a number that is not an integer");
  }
  node.kind = CSkin::Kind::Int;
  node.integer = integer;
  return true;
}

bool CSkinCollector::CollectUserdata(int value, const std::string& path, CSkin::Node& node) {
  // Asks the host in turn whether the userdata is an image, a colour or the none value; anything
  // else is refused. An image path has to pass the path rules and counts toward the text limit for
  // each field that uses it.
  if (auto imagePath = CSkinHost::ImagePath(m_state, value)) {
    std::string problem = ImagePathRules::Problem(*imagePath);
    if (!problem.empty()) return Fail("field " + path + ": " + problem);
    if (!CountText(imagePath->size())) return false;
    node.kind = CSkin::Kind::Image;
    node.text = std::string(*imagePath);
    return true;
  }
  if (auto rgb = CSkinHost::Rgb(m_state, value)) {
    node.kind = CSkin::Kind::Rgb;
    node.rgb = *rgb;
    return true;
  }
  if (CSkinHost::IsNone(m_state, value)) {
    node.kind = CSkin::Kind::None;
    return true;
  }
  return Fail("field " + path + " holds a value that was not made by Image.from or Color");
}

bool CSkinCollector::CheckName(int key, const std::string& tablePath, std::string& name) {
  // The type is checked before lua_tolstring, which would turn a number key into a string in place
  // and confuse the lua_next of the running iteration.
  if (lua_type(m_state, key) != LUA_TSTRING) {
    return Fail(TableName(tablePath) + " has a key that is not a name (a " +
                luaL_typename(m_state, key) + ")");
  }
  size_t length = 0;
  const char* text = lua_tolstring(m_state, key, &length);
  name.assign(text, length);
  if (name.empty()) return Fail(TableName(tablePath) + " has a field with an empty name");
  // Paths are joined with dots, so a field named "a.b" could not be told from field b of table a.
  if (name.find('.') != std::string::npos) {
    return Fail(TableName(tablePath) + " has a field named \"" + name +
                "\"; a name in a skin holds no dot");
  }
  return CountText(length);
}

bool CSkinCollector::IsOwnGlobal(int key, int value) const {
  // Raw access runs no metamethods and so cannot raise an error. The lookup replaces the copied
  // key with the recorded value, or with nil when there is none, which never equals a value
  // delivered by lua_next.
  lua_pushvalue(m_state, key);
  lua_rawget(m_state, m_ownGlobals);
  bool own = lua_rawequal(m_state, -1, value) != 0;
  lua_pop(m_state, 1);
  return own;
}

bool CSkinCollector::CountText(size_t bytes) {
  // Field names, strings and image paths all add to one total for the whole skin; reaching the
  // limit exactly is still allowed.
  m_textBytes += bytes;
  if (m_textBytes <= kMaxTextBytes) return true;
  return Fail("the names and texts of the skin would exceed " +
              std::to_string(kMaxTextBytes >> 20) + " MiB");
}

bool CSkinCollector::Fail(std::string message) {
  m_error = std::move(message);
  return false;
}
