// The theme read from an unpacked input package: texts, keyed resources, settings and colours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/SkinScheme.h"
#include "theme/Theme.h"

// One named setting of the description file.
class CThemeSetting {
 public:
  CThemeSetting(std::string name, std::string value)
      : m_name(std::move(name)), m_value(std::move(value)) {}
  virtual ~CThemeSetting() = default;
  const std::string& GetName() const { return m_name; }
  const std::string& GetValue() const { return m_value; }

 private:
  std::string m_name;
  std::string m_value;
};

class CInputTheme : public CTheme {
 public:
  CInputTheme();
  ~CInputTheme() override;

  // Reads "config.spc" from the folder, then the skin scheme it declares.
  bool Read() override;
  // Not supported: sets the key "ZEL_MSG_Function_not_implemented" and returns false.
  bool Write() override;

  // Empties the colour list, then the theme record; settings stay.
  void Clear();
  // Declares the file (relative to the folder) under the key.
  void AddKeyedResource(const std::string& file, const std::string& key);
  void AddSetting(const std::string& name, const std::string& value);
  // The value of the first setting of that name; empty when there is none.
  std::string GetSetting(const std::string& name) const;
  // "%d,%d,%d" of the colour with that number, "-1" when it is unset or missing.
  std::string ColorText(int32_t number) const;

  const SkinScheme& GetSkinScheme() const { return m_skinScheme; }
  int32_t SettingCount() const { return static_cast<int32_t>(m_settings.size()); }

 private:
  bool ReadSkinScheme();
  // Line 1 names the scheme; every line from 7 on is one colour.
  void ReadColorLines(std::string_view text);

  SkinScheme m_skinScheme;
  std::string m_descriptionFileName = "config.spc";
  std::vector<std::unique_ptr<CThemeSetting>> m_settings;
};
