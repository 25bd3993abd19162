// Skin values as Lua userdata: opaque to scripts, so a script can make them only through the
// companion's checked constructors and can never change one afterwards.
//
// The functions called from Lua keep only trivially destructible locals where a Lua error can
// leave them (Lua unwinds with longjmp); C++ work happens in members that return first.
#include "SkinHost.h"

#include <algorithm>
#include <cstring>

#include "ImagePathRules.h"

namespace {

// Registry keys: distinct objects have distinct addresses, and looking one up allocates nothing.
char imageMetaKey = 0;
char rgbMetaKey = 0;
char noneMetaKey = 0;

constexpr size_t kShownPathLength = 120;

int ImageText(lua_State* state) {
  lua_getiuservalue(state, 1, 1);
  lua_pushfstring(state, "Image.from(\"%s\")", lua_tostring(state, -1));
  return 1;
}

int RgbText(lua_State* state) {
  const auto* rgb = static_cast<const uint8_t*>(lua_touserdata(state, 1));
  lua_pushfstring(state, "Color.rgb(%d,%d,%d)", rgb[0], rgb[1], rgb[2]);
  return 1;
}

int NoneText(lua_State* state) {
  lua_pushliteral(state, "Color.none");
  return 1;
}

void NewMetatable(lua_State* state, char* key, const char* name, lua_CFunction text) {
  lua_createtable(state, 0, 3);
  lua_pushstring(state, name);
  lua_setfield(state, -2, "__name");
  lua_pushcfunction(state, text);
  lua_setfield(state, -2, "__tostring");
  lua_pushboolean(state, 0);
  lua_setfield(state, -2, "__metatable");
  lua_rawsetp(state, LUA_REGISTRYINDEX, key);
}

void SetMetatable(lua_State* state, char* key) {
  lua_rawgetp(state, LUA_REGISTRYINDEX, key);
  lua_setmetatable(state, -2);
}

bool HasMetatable(lua_State* state, int index, char* key) {
  if (lua_type(state, index) != LUA_TUSERDATA || lua_getmetatable(state, index) == 0) return false;
  lua_rawgetp(state, LUA_REGISTRYINDEX, key);
  bool same = lua_rawequal(state, -1, -2) != 0;
  lua_pop(state, 2);
  return same;
}

}  // namespace

CSkinHost& CSkinHost::Of(lua_State* state) {
  return *static_cast<CSkinHost*>(lua_touserdata(state, lua_upvalueindex(1)));
}

bool CSkinHost::Push(lua_State* state) {
  lua_pushcfunction(state, &CSkinHost::Build);
  lua_pushlightuserdata(state, this);
  if (lua_pcall(state, 1, 1, 0) == LUA_OK) return true;
  lua_pop(state, 1);
  return false;
}

int CSkinHost::Build(lua_State* state) {
  void* self = lua_touserdata(state, 1);
  NewMetatable(state, &imageMetaKey, "themec.image", ImageText);
  NewMetatable(state, &rgbMetaKey, "themec.rgb", RgbText);
  NewMetatable(state, &noneMetaKey, "themec.none", NoneText);

  lua_createtable(state, 0, 4);
  const std::pair<const char*, lua_CFunction> functions[] = {
      {"image", &CSkinHost::NewImage}, {"rgb", &CSkinHost::NewRgb}, {"warn", &CSkinHost::Warn}};
  for (const auto& [name, function] : functions) {
    lua_pushlightuserdata(state, self);
    lua_pushcclosure(state, function, 1);
    lua_setfield(state, -2, name);
  }
  lua_newuserdatauv(state, 1, 0);
  SetMetatable(state, &noneMetaKey);
  lua_setfield(state, -2, "none");
  return 1;
}

// image(path) -> image value, or nil and the reason the path cannot be used.
int CSkinHost::NewImage(lua_State* state) {
  size_t length = 0;
  const char* path = luaL_checklstring(state, 1, &length);
  std::array<char, 256> problem{};
  Of(state).CheckImage(std::string_view(path, length), problem);
  if (problem[0] != '\0') {
    lua_pushnil(state);
    lua_pushstring(state, problem.data());
    return 2;
  }
  lua_newuserdatauv(state, 1, 1);
  SetMetatable(state, &imageMetaKey);
  lua_pushvalue(state, 1);
  lua_setiuservalue(state, -2, 1);
  return 1;
}

// rgb(red, green, blue) with integers already checked and clamped by the companion.
int CSkinHost::NewRgb(lua_State* state) {
  std::array<lua_Integer, 3> components{};
  for (int i = 0; i < 3; ++i) {
    components[i] = luaL_checkinteger(state, i + 1);
    luaL_argcheck(state, components[i] >= 0 && components[i] <= 255, i + 1, "outside 0..255");
  }
  auto* rgb = static_cast<uint8_t*>(lua_newuserdatauv(state, 3, 0));
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(components[i]);
  SetMetatable(state, &rgbMetaKey);
  return 1;
}

// warn(level, text): a warning for the script position at that level, counted as error() does.
int CSkinHost::Warn(lua_State* state) {
  lua_Integer level = luaL_checkinteger(state, 1);
  size_t length = 0;
  const char* text = luaL_checklstring(state, 2, &length);
  luaL_where(state, static_cast<int>(std::clamp<lua_Integer>(level, 0, 100)));
  size_t whereLength = 0;
  const char* where = lua_tolstring(state, -1, &whereLength);
  Of(state).AddWarning(std::string_view(where, whereLength), std::string_view(text, length));
  return 0;
}

void CSkinHost::CheckImage(std::string_view path, std::array<char, 256>& problem) {
  std::string key(path);
  if (m_goodImages.count(key) != 0) return;
  std::string why = ImagePathRules::Problem(path);
  if (why.empty()) why = ImagePathRules::FileProblem(path);
  if (why.empty()) {
    m_goodImages.insert(std::move(key));
    return;
  }
  std::string shown = key.size() > kShownPathLength ? key.substr(0, kShownPathLength) + "..." : key;
  std::string text = "image \"" + shown + "\": " + why;
  size_t length = std::min(text.size(), problem.size() - 1);
  std::memcpy(problem.data(), text.data(), length);
  problem[length] = '\0';
}

void CSkinHost::Clear() {
  m_goodImages.clear();
  m_warnings.clear();
  m_dropped = 0;
}

void CSkinHost::AddWarning(std::string_view where, std::string_view text) {
  if (m_warnings.size() >= kMaxWarnings) {
    ++m_dropped;
    return;
  }
  m_warnings.push_back(std::string(where) + "warning: " + std::string(text));
}

std::optional<std::string_view> CSkinHost::ImagePath(lua_State* state, int index) {
  index = lua_absindex(state, index);
  if (!HasMetatable(state, index, &imageMetaKey)) return std::nullopt;
  if (lua_getiuservalue(state, index, 1) != LUA_TSTRING) {
    lua_pop(state, 1);
    return std::nullopt;
  }
  size_t length = 0;
  const char* path = lua_tolstring(state, -1, &length);
  lua_pop(state, 1);  // the userdata keeps the string alive
  return std::string_view(path, length);
}

std::optional<std::array<uint8_t, 3>> CSkinHost::Rgb(lua_State* state, int index) {
  if (!HasMetatable(state, index, &rgbMetaKey)) return std::nullopt;
  const auto* bytes = static_cast<const uint8_t*>(lua_touserdata(state, index));
  return std::array<uint8_t, 3>{bytes[0], bytes[1], bytes[2]};
}

bool CSkinHost::IsNone(lua_State* state, int index) {
  return HasMetatable(state, index, &noneMetaKey);
}
