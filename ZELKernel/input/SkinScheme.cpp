// The numbered colour list of a skin scheme (".col") file.
#include "input/SkinScheme.h"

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
