// A scratch folder of one fuzzing process under the system's temporary folder; the only place a
// target may write.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CFuzzScratch {
 public:
  // Makes a new private folder named after the purpose; aborts when it cannot.
  explicit CFuzzScratch(std::string_view purpose);
  // Removes the folder and everything below it.
  ~CFuzzScratch();
  CFuzzScratch(const CFuzzScratch&) = delete;
  CFuzzScratch& operator=(const CFuzzScratch&) = delete;

  const std::string& Path() const { return m_path; }
  // The folder joined with a relative path.
  std::string operator/(std::string_view relative) const;

  // Writes the bytes to the relative path, replacing a file there; false when that failed.
  bool WriteFile(std::string_view relative, std::string_view bytes) const;
  // Makes a folder (and its parents) below the scratch folder; aborts when it cannot.
  void MakeFolder(std::string_view relative) const;

 private:
  std::string m_path;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The names in a folder, sorted; empty when it cannot be listed.
std::vector<std::string> SortedNames(const std::string& folder);
