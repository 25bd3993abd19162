// A content descriptor document: its top-level elements and the ".cdf" file they make.
#pragma once

#include <string>
#include <string_view>

#include "package/DescriptorElement.h"

class CContentDescriptor : public CDescriptorElement {
 public:
  // The name is the descriptor file's name without ".cdf"; the values are never written.
  CContentDescriptor(std::string_view fileBaseName, std::string_view valueText);
  ~CContentDescriptor() override;

  // The whole file: the UTF-16LE byte-order mark, then every top-level element on one line.
  std::string FileBytes() const;
  // Writes folder + "/" + name + ".cdf", replacing any file there; false when it cannot be
  // created or fully written.
  bool WriteFile(const std::string& folder) const;
};
