// A content descriptor document and the ".cdf" file it is written to.
#include "package/ContentDescriptor.h"

#include "platform/File.h"
#include "platform/HostPath.h"

CContentDescriptor::CContentDescriptor(std::string_view fileBaseName, std::string_view valueText)
    : CDescriptorElement(fileBaseName, valueText) {}

CContentDescriptor::~CContentDescriptor() = default;

std::string CContentDescriptor::FileBytes() const {
  std::string bytes("\xFF\xFE", 2);
  for (const auto& element : GetChildren()) element->Write(bytes, 0);
  return bytes;
}

bool CContentDescriptor::WriteFile(const std::string& folder) const {
  std::string path = HostPath::Join(folder, GetName() + ".cdf");
  // Built whole first, so the file is written in one piece and a short write is noticed.
  return CFile::WriteWhole(path, FileBytes());
}
