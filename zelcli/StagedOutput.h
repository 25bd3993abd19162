// A package written under a temporary name beside its final one and put in its place whole.
#pragma once

#include <optional>
#include <string>

// The package is written into a private folder ".zel-XXXXXX" made beside its final path, under
// the final path's own file name (ZEL derives the theme's name from it), and moved to the final
// path in one step only when it is complete. Until then nothing at the final path is touched:
// a stop or a failure leaves there what was there, and never a partial file. The folder is on
// the final path's own file system, so that the move is a rename.
class CStagedOutput {
 public:
  explicit CStagedOutput(const std::string& finalPath);
  // Removes the folder with whatever is still in it.
  ~CStagedOutput();
  CStagedOutput(const CStagedOutput&) = delete;
  CStagedOutput& operator=(const CStagedOutput&) = delete;

  // False when the folder cannot be made (the final path's folder is missing or not writable).
  bool Made() const { return m_folder.has_value(); }
  // Where the package is to be written.
  const std::string& Path() const { return m_path; }
  // Moves the package to the final path, replacing a file or a link there (never what a link
  // points to); false, with the final path as it was, when it cannot (a folder is there).
  bool Publish();

 private:
  std::string m_finalPath;
  std::optional<std::string> m_folder;
  std::string m_path;
};
