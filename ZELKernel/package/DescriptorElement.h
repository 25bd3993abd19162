// One element of a content descriptor: a name, comma-split values and owned sub-elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDescriptorElement {
 public:
  // The value text is cut at every comma; empty pieces are dropped.
  CDescriptorElement(std::string_view name, std::string_view valueText);
  virtual ~CDescriptorElement();
  CDescriptorElement(const CDescriptorElement&) = delete;
  CDescriptorElement& operator=(const CDescriptorElement&) = delete;

  // The new child is owned by this element and stays valid as long as it.
  CDescriptorElement* AddChild(std::string_view name, std::string_view valueText);

  // Appends the UTF-16LE bytes of the element and its sub-tree, indented by depth spaces;
  // always true.
  bool Write(std::string& bytes, int32_t depth) const;

  const std::string& GetName() const { return m_name; }
  const std::vector<std::string>& GetValues() const { return m_values; }
  const std::vector<std::unique_ptr<CDescriptorElement>>& GetChildren() const { return m_children; }

 private:
  std::string m_name;
  std::vector<std::string> m_values;
  std::vector<std::unique_ptr<CDescriptorElement>> m_children;
};
