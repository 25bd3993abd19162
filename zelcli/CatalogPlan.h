// The packages of a catalog and the output each one gets, worked out before anything runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CatalogJob {
  std::string input;   // absolute path of the package
  std::string output;  // absolute path of its converted package in the output folder
};

class CCatalogPlan {
 public:
  // Each path is a package, a theme folder (one that holds the description file, ThemeFolder.h),
  // or a folder searched with its sub-folders for "*.zip" and theme folders, which are
  // packages and not searched further. The paths
  // given and the output folder are taken as the system resolves them, through links (a link
  // to a folder is that folder); links met inside a folder are not followed, and nothing inside
  // the output folder, by whatever path it is reached, is taken. Every package converts into
  // "<name>-qtheme.zip" in the output folder. False, with the reason in Error(), when a path
  // does not exist, when there is no package, or when two packages would write one output
  // (names that differ only in case count as one, as they do on Windows) or an output would
  // overwrite a package (by its name, or as another name of the same file), or the output
  // folder lies in a theme folder that is one of the packages. An empty output
  // folder plans packages that are only read: no output is checked.
  bool Make(const std::vector<std::string>& paths, const std::string& outputFolder);

  // The packages in the order of the paths, those of a folder sorted by name; each only once.
  // The plan keeps each package as its name in its folder, so that it takes little more
  // memory than the names themselves; a job's paths are made when it is asked for.
  size_t Count() const { return m_packages.size(); }
  CatalogJob Job(size_t index) const;
  // The message key of the failure and the paths it is about.
  const std::string& ErrorKey() const { return m_errorKey; }
  const std::vector<std::string>& ErrorPaths() const { return m_errorPaths; }

 private:
  // A package: its name in one of the folders, or its whole path when it was given itself.
  struct Package {
    uint32_t folder;  // kGivenFile, or the index into m_folders
    uint32_t name;    // where its name (or path) begins in m_names; each ends with a '\0'
  };
  static constexpr uint32_t kGivenFile = UINT32_MAX;

  bool Fail(std::string_view key, std::vector<std::string> paths);
  void AddFolder(const std::string& folder);
  void Add(uint32_t folder, std::string_view name);
  std::string Input(size_t index) const;
  std::string Output(size_t index) const;
  void DropRepeatedInputs();
  bool CheckOutputs();
  bool CheckOutputFolderIsNoInput();
  bool CheckOutputsAreNoInputs();

  std::string m_outputFolder;
  std::vector<std::string> m_folders;
  std::string m_names;
  std::vector<Package> m_packages;
  std::string m_errorKey;
  std::vector<std::string> m_errorPaths;
};
