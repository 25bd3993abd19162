// The theme a conversion produces: theme kind, file base name, script and related URIs.
#include "script/OutputTheme.h"

#include <string_view>

#include "platform/TextCodec.h"

namespace {

// Spaces, control codes and the characters that no file name may hold. NUL is among them:
// the name reaches the system as a C string, where it would cut the name short.
bool IsDroppedFromFileName(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte <= 32) return true;
  return std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos;
}

constexpr std::string_view kSkinMarker = "-skin-bar";

// The first "-skin-bar" that ends its element (a comma or the end follows it).
size_t FindSkinMarker(const std::string& list) {
  for (size_t at = list.find(kSkinMarker); at != std::string::npos;
       at = list.find(kSkinMarker, at + 1)) {
    size_t after = at + kSkinMarker.size();
    if (after == list.size() || list[after] == ',') return at;
  }
  return std::string::npos;
}

// Where the element holding the position begins, counted the way the list is cut: 0 for the
// first element, else just after the comma that ends the element before it.
size_t ElementCut(const std::string& list, size_t position) {
  size_t previousEnd = std::string::npos;
  size_t start = list.find_first_not_of(',');
  while (start != std::string::npos && start <= position) {
    size_t end = list.find(',', start);
    if (end == std::string::npos || position < end) break;
    previousEnd = end;
    start = list.find_first_not_of(',', end);
  }
  return previousEnd == std::string::npos ? 0 : previousEnd + 1;
}

}  // namespace

void COutputTheme::SetThemeKind(const std::string& typeWord) {
  if (typeWord == "standard") m_themeKind = 1;
  if (typeWord == "normal") m_themeKind = 0;
}

void COutputTheme::SetTitle(const std::string& title) {
  CTheme::SetTitle(title);
  std::string kept;
  for (char c : title) {
    if (!IsDroppedFromFileName(c)) kept += c;
  }
  m_fileBaseName = TextCodec::AsciiLower(kept);
}

bool COutputTheme::DeclareScriptPath(const std::string& path) { return m_script.DeclarePath(path); }

bool COutputTheme::SetScriptValue(const std::string& path, const std::string& value) {
  return m_script.SetValue(path, value);
}

bool COutputTheme::WriteThemeScript(const std::string& path) { return m_script.WriteFile(path); }

void COutputTheme::AppendRelatedUri(const std::string& uri) {
  m_relatedUris += ',';
  m_relatedUris += uri;
}

void COutputTheme::MoveSkinUriFirst() {
  size_t marker = FindSkinMarker(m_relatedUris);
  if (marker == std::string::npos) return;
  size_t cut = ElementCut(m_relatedUris, marker);
  std::string reordered = m_relatedUris.substr(cut) + "," + m_relatedUris.substr(0, cut);
  if (reordered.back() == ',') reordered.pop_back();
  m_relatedUris = std::move(reordered);
}
