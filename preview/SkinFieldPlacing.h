// Test and fuzz helper: a skin tree built in code, one field at a time.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "Skin.h"

// Sets the node at the dotted path below the table, creating the tables on the way and keeping
// every table's names ascending, as a skin the reader took has them.
inline void PlaceSkinField(CSkin::Node& table, std::string_view path, const CSkin::Node& node) {
  const size_t dot = path.find('.');
  const std::string name(path.substr(0, dot));
  auto& children = table.children;
  auto at =
      std::lower_bound(children.begin(), children.end(), name,
                       [](const CSkin::Entry& e, const std::string& n) { return e.name < n; });
  if (at == children.end() || at->name != name) at = children.insert(at, CSkin::Entry{name, {}});
  if (dot == std::string_view::npos) {
    at->node = node;
  } else {
    PlaceSkinField(at->node, path.substr(dot + 1), node);
  }
}
