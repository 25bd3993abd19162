// Look-ups and the walk over the fields of a compiled skin.
#include "Skin.h"

#include <algorithm>

namespace {

// Looks up and lists the nodes of a skin tree by dotted path. Find takes one name at a time from
// the path and descends with FindChild, a binary search that relies on children being sorted by
// name. ForEachField walks depth first and builds the same paths, reporting only what is not a
// table, so an empty table goes unreported.
const CSkin::Node* FindChild(const CSkin::Node& table, std::string_view name) {
  auto found = std::lower_bound(
      table.children.begin(), table.children.end(), name,
      [](const CSkin::Entry& entry, std::string_view key) { return entry.name < key; });
  if (found == table.children.end() || found->name != name) return nullptr;
  return &found->node;
}

void VisitFields(const CSkin::Node& table, const std::string& prefix,
                 const std::function<void(const std::string&, const CSkin::Node&)>& visit) {
  for (const auto& entry : table.children) {
    std::string path = prefix.empty() ? entry.name : prefix + "." + entry.name;
    if (entry.node.kind == CSkin::Kind::Table) {
      VisitFields(entry.node, path, visit);
    } else {
      visit(path, entry.node);
    }
  }
}

}  // namespace

const CSkin::Node* CSkin::Find(std::string_view dottedPath) const {
  const Node* node = &root;
  while (node != nullptr) {
    size_t dot = dottedPath.find('.');
    // Without a dot, dot is npos and substr yields the whole rest, the last name. A field that is
    // not a table has no children, so a path leading through it ends in null.
    node = FindChild(*node, dottedPath.substr(0, dot));
    if (dot == std::string_view::npos) return node;
    dottedPath.remove_prefix(dot + 1);
  }
  return nullptr;
}

void CSkin::ForEachField(const std::function<void(const std::string&, const Node&)>& visit) const {
  VisitFields(root, std::string(), visit);
}
