// The converter step that zips the output theme folder into the output package.
#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "script/OutputTheme.h"

bool CThemeConverter::CreatePackage() {
  if (!m_outputTheme) return Fail(Failure::PackageNotCreated);
  // The compiler is taken from the current folder; without it the package is not made.
  std::optional<std::string> current = FileSystem::CurrentFolder();
  m_packageCreator.SetCompilerPath(current ? CWorkTree::CompilerIn(*current) : "");
  if (m_packageCreator.MakePackage(*m_outputTheme)) return true;
  m_error = m_packageCreator.GetError();
  return false;
}
