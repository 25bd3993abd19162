// One file of a theme: its paths, its key (input side) and its kind (output side).
#include "theme/ThemeResource.h"

#include <utility>

#include "platform/HostPath.h"

CThemeResource::CThemeResource(std::string path, std::string relativePath)
    : m_path(std::move(path)),
      m_relativePath(std::move(relativePath)),
      m_fileName(HostPath::FileNameOf(m_path)) {}
