// One element of a content descriptor and its one-line UTF-16LE form.
#include "package/DescriptorElement.h"

#include "platform/TextCodec.h"

namespace {

std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    if (comma > start) pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

// Every piece is converted on its own, so a stray byte never combines with its neighbour.
void Append(std::string& bytes, std::string_view piece) {
  bytes += TextCodec::ToUtf16LeBytes(piece);
}

}  // namespace

CDescriptorElement::CDescriptorElement(std::string_view name, std::string_view valueText)
    : m_name(name), m_values(SplitAtCommas(valueText)) {}

CDescriptorElement::~CDescriptorElement() = default;

CDescriptorElement* CDescriptorElement::AddChild(std::string_view name,
                                                 std::string_view valueText) {
  m_children.push_back(std::make_unique<CDescriptorElement>(name, valueText));
  return m_children.back().get();
}

bool CDescriptorElement::Write(std::string& bytes, int32_t depth) const {
  std::string indent(depth > 0 ? static_cast<size_t>(depth) : 0, ' ');
  Append(bytes, indent);
  Append(bytes, "<");
  Append(bytes, m_name);
  Append(bytes, ">");
  for (size_t i = 0; i < m_values.size(); ++i) {
    if (i > 0) Append(bytes, ",");
    Append(bytes, m_values[i]);
  }
  for (const auto& child : m_children) child->Write(bytes, depth + 1);
  // Only an element with children closes on its own indent; a leaf closes right after its values.
  if (!m_children.empty()) Append(bytes, indent);
  Append(bytes, "</");
  Append(bytes, m_name);
  Append(bytes, ">");
  return true;
}
