// The theme read from an unpacked input package: texts, keyed resources, settings and colours.
#include "input/InputTheme.h"

#include <array>
#include <climits>
#include <string_view>

#include "platform/BoundedFile.h"
#include "input/SpcReader.h"
#include "platform/EntryName.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

constexpr std::string_view kSkinSchemeExtension = ".col";
// A skin scheme holds a few hundred short lines; a larger file would turn each of its bytes
// into a colour entry many times its size.
constexpr size_t kMaxSkinSchemeBytes = 1024 * 1024;

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Leading white space, an optional sign, then decimal digits up to the first other character;
// no digits give 0, values past the 32-bit range stop at its ends.
int32_t LeadingInteger(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    if (value > static_cast<int64_t>(INT32_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The first four tokens of a colour line, split at runs of spaces; missing ones are empty.
std::array<std::string_view, 4> ColorTokens(std::string_view line) {
  std::array<std::string_view, 4> tokens{};
  size_t at = 0;
  for (auto& token : tokens) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    token = line.substr(at, end - at);
    at = end;
  }
  return tokens;
}

}  // namespace

CInputTheme::CInputTheme() = default;

CInputTheme::~CInputTheme() = default;

bool CInputTheme::Read() {
  CSpcReader reader;
  std::string path = HostPath::Join(GetFolder(), m_descriptionFileName);
  if (!FileSystem::Exists(path)) return Fail(Failure::SpcFileNotFound);
  if (!reader.Parse(path, *this)) return Fail(Failure::SpcFileReadingProblem);
  return ReadSkinScheme();
}

bool CInputTheme::Write() { return Fail(Failure::FunctionNotImplemented); }

void CInputTheme::Clear() {
  m_skinScheme.Clear();
  CTheme::Clear();
}

void CInputTheme::AddKeyedResource(const std::string& file, const std::string& key) {
  // Names from packages made on Windows use '\'; the path must name the extracted file.
  CThemeResource* resource = AddResource(HostPath::Join(GetFolder(), EntryName::Normalized(file)));
  resource->SetKey(key);
}

void CInputTheme::AddSetting(const std::string& name, const std::string& value) {
  m_settings.push_back(std::make_unique<CThemeSetting>(name, value));
}

std::string CInputTheme::GetSetting(const std::string& name) const {
  for (const auto& setting : m_settings) {
    if (setting->GetName() == name) return setting->GetValue();
  }
  return std::string();
}

std::string CInputTheme::ColorText(int32_t number) const {
  const ColorEntry* color = m_skinScheme.FindColor(number);
  if (color == nullptr || color->flag == 0) return "-1";
  return std::to_string(color->red) + "," + std::to_string(color->green) + "," +
         std::to_string(color->blue);
}

bool CInputTheme::ReadSkinScheme() {
  const CThemeResource* scheme = nullptr;
  for (int32_t index = 0; index < m_resourceCount && scheme == nullptr; ++index) {
    const CThemeResource* resource = GetResource(index);
    if (HostPath::ExtensionOf(resource->GetPath()) == kSkinSchemeExtension) scheme = resource;
  }
  if (scheme == nullptr) return Fail(Failure::SkinSchemeFileNotFound);
  auto text = BoundedFile::ReadAll(scheme->GetPath(), kMaxSkinSchemeBytes);
  if (!text) return Fail(Failure::SkinSchemeFileReadingProblem);
  ReadColorLines(*text);
  return true;
}

void CInputTheme::ReadColorLines(std::string_view text) {
  std::vector<std::string_view> lines = SkinScheme::Lines(text);
  if (!lines.empty()) m_skinScheme.SetName(std::string(lines.front()));
  for (size_t index = SkinScheme::kFirstColorNumber - 1; index < lines.size(); ++index) {
    auto tokens = ColorTokens(lines[index]);
    m_skinScheme.AddColor(LeadingInteger(tokens[0]), LeadingInteger(tokens[1]),
                          LeadingInteger(tokens[2]), LeadingInteger(tokens[3]));
  }
}
