// The runnable tree that zel drives: ZEL, its library, the compiler, the tag files, the texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CZelTree {
 public:
  // Where the tree lies seen from the folder of the zel program: the library folder of an
  // installed layout, then the runnable tree of a build. The same on every system: zel lies in
  // a folder bin of its own, since on Windows, whose names ignore case, zel.exe and ZEL.exe
  // cannot share one.
  static const std::vector<std::string>& Candidates();
  // The first candidate below the program's folder that holds a ZEL program; none without one.
  static std::optional<CZelTree> Locate(const std::string& programFolder);
  // The tree of the zel program that is running.
  static std::optional<CZelTree> OfThisProgram();

  explicit CZelTree(std::string folder) : m_folder(std::move(folder)) {}

  const std::string& Folder() const { return m_folder; }
  std::string Program() const;
  std::string ConvTagFolder() const;
  std::string MessagesFile() const;

 private:
  std::string m_folder;
};
