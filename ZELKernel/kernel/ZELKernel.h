// The exported kernel class: the whole conversion behind four calls and the last error.
#pragma once

#include <string>

#include "kernel/ThemeConverter.h"
#include "platform/Export.h"
#include "theme/Failure.h"

class ZEL_EXPORT CZELKernel {
 public:
  CZELKernel();
  ~CZELKernel();
  CZELKernel(const CZELKernel&) = delete;
  CZELKernel& operator=(const CZELKernel&) = delete;

  // 1 when the package exists, was unpacked and its theme was read; else 0.
  int SetNorvekInputPkg(std::string path);
  void SetQualcommOutputFilename(std::string path);
  // first != 0 removes the work folders after a successful conversion; second has no effect.
  bool ConvertTheme(int first, int second);

  ErrorTypeEnum GetLastErrorID() const;
  std::string GetLastErrorAsString() const;

 private:
  // Records the failure as the last one; false, for the call to return. Inline, and so not
  // exported: the library's interface stays what it was.
  bool Fail(Failure failure) {
    m_lastError.Set(failure);
    return false;
  }

  ErrorPair m_lastError;
  CThemeConverter m_converter;
  bool m_inputReady = false;
};
