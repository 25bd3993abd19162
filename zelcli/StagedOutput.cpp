// Writing a package beside its final path and moving it there when complete.
#include "StagedOutput.h"

#include "platform/FileSystem.h"
#include "platform/HostPath.h"

CStagedOutput::CStagedOutput(const std::string& finalPath) : m_finalPath(finalPath) {
  m_folder = FileSystem::CreateUniquePrivateFolder(HostPath::FolderOf(finalPath), ".zel-");
  if (m_folder) m_path = HostPath::Join(*m_folder, HostPath::FileNameOf(finalPath));
}

CStagedOutput::~CStagedOutput() {
  if (m_folder) FileSystem::RemoveTree(*m_folder);
}

bool CStagedOutput::Publish() {
  return m_folder && FileSystem::IsRegularFile(m_path) &&
         FileSystem::ReplaceFile(m_path, m_finalPath);
}
