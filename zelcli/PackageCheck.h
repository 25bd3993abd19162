// Reads a package the way the converter does and finds what would convert into something other
// than its author meant, without converting it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Finding.h"

struct PackageCheckResult {
  // False when the package cannot be read as the converter reads it; id and key say why.
  bool readable = false;
  std::optional<int64_t> id;
  std::string key;
  std::string model;
  std::vector<Finding> findings;

  size_t Count(Severity severity) const;
};

class CPackageCheck {
 public:
  // The tag files are looked for in the folder; the package is unpacked into a private folder
  // below the temporary folder, which is removed again.
  CPackageCheck(std::string convTagFolder, std::string tempParent)
      : m_convTagFolder(std::move(convTagFolder)), m_tempParent(std::move(tempParent)) {}

  // Safe to call from several threads; the checks then run one after the other.
  PackageCheckResult Check(const std::string& package) const;
  // The same check of a package that was unpacked into the folder already, as the converter
  // unpacks it; the folder is only read.
  PackageCheckResult CheckUnpacked(const std::string& folder) const;

 private:
  std::string m_convTagFolder;
  std::string m_tempParent;
};
