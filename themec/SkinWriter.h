// Writes a skin file: header, the image bytes streamed from their files, the index, the footer.
#pragma once

#include <cstddef>
#include <string>

#include "Skin.h"

class CFile;

class CSkinWriter {
 public:
  static constexpr size_t kChunkSize = 64 * 1024;
  // The sub-folder of the output folder where the file grows before it is renamed into place.
  static constexpr const char* kTempFolderName = ".themec-tmp";

  // Writes the skin to the path, whole or not at all: the bytes go to a temporary file below
  // the output folder that is renamed over the path at the end, so a writer stopped at any
  // moment leaves no file directly in that folder. Image files are read relative to the
  // working folder; the offset, size and digest of every image are filled in. False with a
  // message naming the image and a field that uses it, or the file that failed.
  bool Write(CSkin& skin, const std::string& outputPath, std::string& error);

  // The index: the image list and the tree, as the skin file holds them.
  static std::string EncodeIndex(const CSkin& skin);

 private:
  bool WriteContent(CFile& file, CSkin& skin, std::string& error);
  bool CopyImage(CFile& file, CSkin::Image& image, uint64_t offset, std::string& error);

  std::string m_buffer;
};
