// The theme record shared by the input and the output theme.
#include "theme/Theme.h"

#include "platform/HostPath.h"

// Keeps the facts and files of a theme. The folder must be set before AddResource, which cuts
// relative paths by its length. The theme owns its resources, so pointers from AddResource and
// GetResource are valid only until Clear or the theme's end.
CTheme::~CTheme() { Clear(); }

bool CTheme::Fail(Failure failure) {
  m_error.Set(failure);
  return false;
}

void CTheme::SetOutputTarget(const std::string& folder, const std::string& packagePath) {
  m_folder = folder;
  m_packagePath = packagePath;
  m_packageName = HostPath::SplitPath(packagePath).baseName;
}

CThemeResource* CTheme::AddResource(const std::string& path) {
  // The extra 1 stands for the separator: folder "/t" gives 3, and "/t/a/b.png" becomes "a/b.png".
  // The path is not compared with the folder, so the caller must pass one that lies in it, with no
  // separator ending the folder.
  size_t cut = m_folder.size() + 1;
  std::string relativePath = path.size() > cut ? path.substr(cut) : std::string();
  m_resources.push_back(std::make_unique<CThemeResource>(path, relativePath));
  m_resourceCount = static_cast<int32_t>(m_resources.size());
  return m_resources.back().get();
}

CThemeResource* CTheme::GetResource(int32_t index) const {
  if (index < 0 || index >= m_resourceCount) return nullptr;
  return m_resources[static_cast<size_t>(index)].get();
}

void CTheme::Clear() {
  m_resourceCount = 0;
  for (std::string* text :
       {&m_folder, &m_packagePath, &m_packageName, &m_watermark, &m_headline, &m_author, &m_title,
        &m_published, &m_version, &m_resolution, &m_vendor, &m_price, &m_url, &m_description}) {
    text->clear();
  }
  m_resources.clear();
}
