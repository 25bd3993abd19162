// The theme a conversion produces: the record plus script, theme kind, file base name and URIs.
#pragma once

#include <cstdint>
#include <string>

#include "script/ThemeScript.h"
#include "theme/Theme.h"

// The theme kind before a type word was recognised: neither normal (0) nor standard (1).
inline constexpr int32_t kThemeKindUnset = -1;

class COutputTheme : public CTheme {
 public:
  COutputTheme() = default;
  ~COutputTheme() override = default;

  bool Read() override { return false; }
  bool Write() override { return true; }

  // "standard" gives 1, "normal" gives 0; any other word leaves the kind as it is.
  void SetThemeKind(const std::string& typeWord);
  int32_t GetThemeKind() const { return m_themeKind; }
  // Stores the title and derives the file base name from it.
  void SetTitle(const std::string& title);
  std::string GetFileBaseName() const { return m_fileBaseName; }

  bool DeclareScriptPath(const std::string& path);
  bool SetScriptValue(const std::string& path, const std::string& value);
  // Writes the theme script to the path.
  bool WriteThemeScript(const std::string& path);

  void AppendRelatedUri(const std::string& uri);
  // Moves the element holding "-skin-bar" (followed by a comma or the end) to the front.
  void MoveSkinUriFirst();
  std::string GetRelatedUris() const { return m_relatedUris; }

  const CThemeScript& GetScript() const { return m_script; }

 private:
  CThemeScript m_script;
  std::string m_fileBaseName;
  std::string m_relatedUris;
  int32_t m_themeKind = kThemeKindUnset;
};
