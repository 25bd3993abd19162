// Tests a file name's extension against a comma-separated list of extensions.
#include "package/ExtensionList.h"

// Cuts out the text after the last dot and compares it with the list's words in place, without
// copying either.
bool HasListedExtension(std::string_view name, std::string_view list) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view extension = name.substr(dot + 1);
  size_t start = 0;
  while (start < list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view word = list.substr(start, comma - start);
    // The check for an empty word keeps "trailing." from matching the gaps in a list such as
    // ",,lua".
    if (!word.empty() && word == extension) return true;
    start = comma + 1;
  }
  return false;
}
