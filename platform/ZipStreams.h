// minizip's stdio file functions with the archive opened through the platform layer, which takes
// any file name on every system (minizip's own open is a narrow fopen).
#pragma once

#include <ioapi.h>

#include "platform/FileSystem.h"

namespace ZipStreams {

inline voidpf OpenThroughPlatform(voidpf, const void* filename, int mode) {
  const char* how = nullptr;
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) {
    how = "rb";
  } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
    how = "r+b";
  } else if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
    how = "wb";
  }
  if (filename == nullptr || how == nullptr) return nullptr;
  return FileSystem::OpenStream(static_cast<const char*>(filename), how);
}

// The functions to hand to unzOpen2_64 and zipOpen2_64.
inline zlib_filefunc64_def FileFunctions() {
  zlib_filefunc64_def functions{};
  fill_fopen64_filefunc(&functions);
  functions.zopen64_file = &OpenThroughPlatform;
  return functions;
}

}  // namespace ZipStreams
