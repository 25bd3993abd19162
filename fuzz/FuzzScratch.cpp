// A scratch folder of one fuzzing process under the system's temporary folder.
#include "FuzzScratch.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "FuzzCheck.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

// Each of four draws gives four hex digits from its low 16 bits, lowest first: a draw ending in
// 0x1a2b adds "b2a1". The suffix has sixteen digits in all.
std::string RandomSuffix() {
  std::random_device source;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  for (int i = 0; i < 4; ++i) {
    for (unsigned value = source(), n = 0; n < 4; ++n, value >>= 4) suffix += kDigits[value & 0xF];
  }
  return suffix;
}

}  // namespace

// The loop ends as soon as m_path is filled. The check after it aborts on an empty path, so the
// other methods can rely on a real folder.
CFuzzScratch::CFuzzScratch(std::string_view purpose) {
  std::string base = std::filesystem::temp_directory_path().string();
  // Several fuzzing processes run side by side: each takes a folder no other one has.
  for (int attempt = 0; attempt < 16 && m_path.empty(); ++attempt) {
    std::string candidate =
        HostPath::Join(base, "zel-fuzz-" + std::string(purpose) + "-" + RandomSuffix());
    if (FileSystem::CreatePrivateFolder(candidate)) m_path = candidate;
  }
  FuzzCheck(!m_path.empty(), "cannot make the scratch folder");
}

// An abort runs no destructors, so the folder of a run that broke an invariant stays on disk.
CFuzzScratch::~CFuzzScratch() { FileSystem::RemoveTree(m_path); }

std::string CFuzzScratch::operator/(std::string_view relative) const {
  return HostPath::Join(m_path, relative);
}

// Failure is returned rather than aborting as in MakeFolder, so the caller decides what it means.
bool CFuzzScratch::WriteFile(std::string_view relative, std::string_view bytes) const {
  CFile file = CFile::CreateForWrite(*this / relative);
  return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Close();
}

void CFuzzScratch::MakeFolder(std::string_view relative) const {
  FuzzCheck(FileSystem::CreateFolderPath(*this / relative), "cannot make a scratch sub-folder");
}

std::string ReadWholeFile(const std::string& path) {
  CFile file = CFile::OpenForRead(path);
  std::string bytes;
  char chunk[16 * 1024];
  // Reads pieces of up to 16 KiB until one gives zero or less; a file that did not open skips the
  // loop.
  for (long got; file.IsOpen() && (got = file.Read(chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<size_t>(got));
  }
  return bytes;
}

std::vector<std::string> SortedNames(const std::string& folder) {
  std::vector<std::string> names;
  auto entries = FileSystem::ListFolder(folder);
  if (!entries) return names;
  for (const auto& entry : *entries) names.push_back(entry.name);
  // Sorting lets callers compare the result with a fixed list, whatever order the listing came in.
  std::sort(names.begin(), names.end());
  return names;
}
