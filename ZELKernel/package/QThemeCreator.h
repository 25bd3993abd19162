// Zips the files that lie directly in the output theme folder into the output package.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Export.h"
#include "theme/Failure.h"

class COutputTheme;

class CQThemeCreator {
 public:
  CQThemeCreator() = default;
  ZEL_EXPORT ~CQThemeCreator();
  CQThemeCreator(const CQThemeCreator&) = delete;
  CQThemeCreator& operator=(const CQThemeCreator&) = delete;

  void SetCompilerPath(const std::string& path) { m_compilerPath = path; }
  // Checks the compiler, zips the theme folder and checks that the package exists.
  bool MakePackage(COutputTheme& theme);
  bool ZipThemeFolder();

  ErrorTypeEnum GetErrorId() const { return m_error.id; }
  std::string GetErrorText() const { return m_error.text; }
  const ErrorPair& GetError() const { return m_error; }

  // Whether a file of that name in the output theme folder goes into the package: the theme
  // script and the compiler's files ("lua", "exe") never do.
  static bool PacksName(const std::string& name);
  // The names of the regular files directly in the folder, except the excluded extensions,
  // in listing order; none when the folder cannot be listed.
  static std::optional<std::vector<std::string>> PackedFiles(const std::string& folder);

 private:
  // Records the failure as the creator's last one; false, for the step to return.
  bool Fail(Failure failure);

  COutputTheme* m_theme = nullptr;
  std::string m_packagePath;
  std::string m_compilerPath;
  ErrorPair m_error;
};
