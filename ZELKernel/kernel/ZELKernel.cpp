// The exported kernel class: checks the input path, forwards to the converter, keeps the last
// error.
#include "kernel/ZELKernel.h"

#include "platform/FileSystem.h"

CZELKernel::CZELKernel() = default;

CZELKernel::~CZELKernel() = default;

int CZELKernel::SetNorvekInputPkg(std::string path) {
  m_inputReady = false;
  if (path.empty() || !FileSystem::Exists(path)) return Fail(Failure::NdtFileNotExist);
  // A work tree that could not be made, or is not ours, must not receive the package.
  int result = m_converter.WorkFoldersReady() ? m_converter.SetInputPackage(path) : 0;
  if (result == 0) {
    m_lastError = m_converter.GetError();
    return 0;
  }
  m_inputReady = true;
  return result;
}

void CZELKernel::SetQualcommOutputFilename(std::string path) {
  m_converter.SetOutputFileName(path);
}

bool CZELKernel::ConvertTheme(int first, int second) {
  (void)second;
  // Without a loaded input theme there is nothing to convert: the input is missing.
  if (!m_inputReady) return Fail(Failure::NdtFileNotExist);
  m_inputReady = false;  // the pipeline discards the input theme at its end
  if (m_converter.ConvertTheme(first != 0)) return true;
  m_lastError = m_converter.GetError();
  return false;
}

ErrorTypeEnum CZELKernel::GetLastErrorID() const { return m_lastError.id; }

std::string CZELKernel::GetLastErrorAsString() const { return m_lastError.text; }
