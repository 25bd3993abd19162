// The functions the compiler lends its companion file to make skin values (images, colours, the
// absent colour, warnings), and the recognition of those values when the skin is collected.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CSkinHost {
 public:
  static constexpr size_t kMaxWarnings = 100;

  CSkinHost() = default;
  CSkinHost(const CSkinHost&) = delete;
  CSkinHost& operator=(const CSkinHost&) = delete;

  // Pushes the table {image, rgb, none, warn} for the companion; its functions report to this
  // object, which must outlive the state. False (nothing pushed) when it could not be built.
  bool Push(lua_State* state);

  // What a value made by the host functions holds; none for any other value. These calls never
  // allocate and never raise a Lua error; they need two free stack slots.
  static std::optional<std::string_view> ImagePath(lua_State* state, int index);
  static std::optional<std::array<uint8_t, 3>> Rgb(lua_State* state, int index);
  static bool IsNone(lua_State* state, int index);

  // Forgets the warnings and the images found good, for a new compile.
  void Clear();

  // Warning lines in the order they came, each starting with the script position; only the
  // first kMaxWarnings are kept, the rest are counted.
  const std::vector<std::string>& Warnings() const { return m_warnings; }
  size_t DroppedWarnings() const { return m_dropped; }

 private:
  static int Build(lua_State* state);
  static int NewImage(lua_State* state);
  static int NewRgb(lua_State* state);
  static int Warn(lua_State* state);
  static CSkinHost& Of(lua_State* state);

  void CheckImage(std::string_view path, std::array<char, 256>& problem);
  void AddWarning(std::string_view where, std::string_view text);

  std::unordered_set<std::string> m_goodImages;
  std::vector<std::string> m_warnings;
  size_t m_dropped = 0;
};
