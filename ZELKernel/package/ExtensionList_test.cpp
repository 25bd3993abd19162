// Tests of the extension test against a comma-separated list.
#include "package/ExtensionList.h"

#include <gtest/gtest.h>

// Runs HasListedExtension over a table of names and lists, then over a long generated list. The
// table covers case, names with several dots or none, empty extensions, near misses such as "lu"
// and "luaa", and lists with stray commas.
TEST(ExtensionList, TheTextAfterTheLastDotMustEqualAWordExactly) {
  struct Case {
    std::string name;
    std::string list;
    bool listed;
  } cases[] = {
      {"theme.lua", "lua,exe", true},   {"themec.exe", "lua,exe", true},
      {"themec.lua", "lua,exe", true},  {"THEME.LUA", "lua,exe", false},
      {"readme.LUA", "lua,exe", false}, {"a.lua.bak", "lua,exe", false},
      {"lua", "lua,exe", false},        {"a.exe.lua", "lua,exe", true},
      {"skin.bar", "lua,exe", false},   {"x.lu", "lua,exe", false},
      {"x.luaa", "lua,exe", false},     {"trailing.", "lua,exe", false},
      {".lua", "lua,exe", true},        {"x.exe", ",,lua,,,exe,", true},
      {"x.lua", "exe", false},          {"x.lua", "", false},
      {"", "lua,exe", false},           {"x.a b", "lua,a b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasListedExtension(c.name, c.list), c.listed)
        << "name '" << c.name << "' list '" << c.list << "'";
  }
}

// The list holds ext0 to ext99 and then "last", which has no comma after it and so is found only
// if the search takes the end of the list as the word's end. "ext100" must fail although "ext10"
// is listed.
TEST(ExtensionList, LongListsAreSearchedToTheEnd) {
  std::string list;
  for (int i = 0; i < 100; ++i) list += "ext" + std::to_string(i) + ",";
  list += "last";
  EXPECT_TRUE(HasListedExtension("a.last", list));
  EXPECT_TRUE(HasListedExtension("a.ext99", list));
  EXPECT_FALSE(HasListedExtension("a.ext100", list));
}
