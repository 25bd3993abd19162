// The numbered colour list of a skin scheme (".col") file.
#include "input/SkinScheme.h"

std::vector<std::string_view> SkinScheme::Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void SkinScheme::AddColor(int32_t red, int32_t green, int32_t blue, int32_t flag) {
  auto color = std::make_unique<ColorEntry>();
  color->red = red;
  color->green = green;
  color->blue = blue;
  color->flag = flag;
  color->number = m_nextNumber++;
  m_colors.push_back(std::move(color));
}

// Colours are numbered consecutively from the first one, so a number is its own index.
const ColorEntry* SkinScheme::FindColor(int32_t number) const {
  if (m_colors.empty()) return nullptr;
  int64_t index = static_cast<int64_t>(number) - m_colors.front()->number;
  if (index < 0 || index >= static_cast<int64_t>(m_colors.size())) return nullptr;
  const ColorEntry* color = m_colors[static_cast<size_t>(index)].get();
  return color->number == number ? color : nullptr;
}

void SkinScheme::Clear() { m_colors.clear(); }
