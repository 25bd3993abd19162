// The packages of a catalog and the output each one gets, worked out before anything runs.
#pragma once

#include <string>
#include <vector>

struct CatalogJob {
  std::string input;   // absolute path of the package
  std::string output;  // absolute path of its converted package in the output folder
};

class CCatalogPlan {
 public:
  // Each path is a package, or a folder searched with its sub-folders for "*.zip" (links are
  // not followed, and nothing inside the output folder is taken). Every package converts into
  // "<name>-qtheme.zip" in the output folder. False, with the reason in Error(), when a path
  // does not exist, when there is no package, or when two packages would write one output
  // (names that differ only in case count as one, as they do on Windows) or an output would
  // overwrite a package.
  bool Make(const std::vector<std::string>& paths, const std::string& outputFolder);

  // The packages in the order of the paths, those of a folder sorted by name; each only once.
  const std::vector<CatalogJob>& Jobs() const { return m_jobs; }
  // The message key of the failure and the paths it is about.
  const std::string& ErrorKey() const { return m_errorKey; }
  const std::vector<std::string>& ErrorPaths() const { return m_errorPaths; }

 private:
  bool Fail(std::string_view key, std::vector<std::string> paths);
  void AddFolder(const std::string& folder, const std::string& outputFolder);
  void AddPackage(const std::string& input, const std::string& outputFolder);
  bool CheckOutputs();

  std::vector<CatalogJob> m_jobs;
  std::string m_errorKey;
  std::vector<std::string> m_errorPaths;
};
