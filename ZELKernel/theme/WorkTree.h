// The layout of the work tree, through which the steps of a conversion hand their data to each
// other, and of the data files found beside the program: every folder and file name, said once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CWorkTree {
 public:
  // The compiler and its companion file, found in the program's current folder and run from
  // the output theme folder.
  static constexpr std::string_view kCompilerName = "themec.exe";
  static constexpr std::string_view kCompanionName = "themec.lua";
  // The folder of the skin images below the output theme folder, as the theme script names it.
  static constexpr std::string_view kSkinImageFolder = "res/images";

  CWorkTree() = default;
  // The tree below the temporary folder tempBase.
  explicit CWorkTree(std::string_view tempBase);

  // The same tree with an absolute base, resolved against the current folder; none when the
  // current folder cannot be read.
  std::optional<CWorkTree> Absolute() const;

  // "ZEL-Temp", the root of the tree; its lock file "ZEL-Temp.lock" and the compiler log
  // "ZEL_log.txt" lie beside it.
  const std::string& Root() const { return m_root; }
  std::string LockFile() const;
  std::string CompilerLog() const;
  // The folder the input package is unpacked into.
  const std::string& NTheme() const { return m_nTheme; }
  // The output theme folder, where the output tree is built; its files make the package.
  const std::string& QTheme() const { return m_qTheme; }
  // Below QTheme: content files before they get their final names, and the skin images.
  std::string StagingFolder() const;
  std::string ResFolder() const;
  std::string SkinImageFolder() const;
  std::string ThemeScript() const;
  std::string CompiledSkin(std::string_view fileBaseName) const;
  std::string Compiler() const;

  // The compiler and its companion, in the program's folder.
  static std::string CompilerIn(std::string_view folder);
  static std::string CompanionIn(std::string_view folder);

  // The folder of the tag files in the program's folder.
  static std::string ConvTagFolderIn(std::string_view folder);
  // The tag file of a model in the program's folder; none for a model that names no tag file.
  static std::optional<std::string> TagFileIn(std::string_view folder, std::string_view model);
  // The name of a model's tag file, "convtag_" + model + ".zel", the model as it is in any case.
  // None for a model that holds a '/', a '\' or a ':', which would reach out of the tag folder
  // (into a sub-folder, or onto a drive) on one system or another, or a NUL, which would end the
  // name early: a tag file is only ever looked for directly in the tag folder.
  static std::optional<std::string> TagFileNameOf(std::string_view model);
  // The model whose tag file has the name, compared exactly; none for any other name.
  static std::optional<std::string> ModelOfTagFileName(std::string_view name);

 private:
  std::string m_base;
  std::string m_root;
  std::string m_nTheme;
  std::string m_qTheme;
};
