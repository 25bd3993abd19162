// A fresh temporary folder for one benchmark.
#include "BenchFolder.h"

#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

// Two 32-bit draws fill one 64-bit value, which gives exactly sixteen hex digits, lowest four bits
// first: a value ending in 0x2f starts its digits with "f2".
std::string RandomName() {
  std::random_device source;
  uint64_t value = (static_cast<uint64_t>(source()) << 32) ^ source();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = "zel-bench-";
  for (int i = 0; i < 16; ++i, value >>= 4) name += kDigits[value & 0x0f];
  return name;
}

}  // namespace

// m_path is set only once a folder was really created, so the destructor has a folder of its own
// to remove. When the constructor throws, the destructor does not run.
CBenchFolder::CBenchFolder() {
  std::string base = std::filesystem::temp_directory_path().string();
  // A private folder that did not exist before: nobody else can have placed files in it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = HostPath::Join(base, RandomName());
    if (FileSystem::CreatePrivateFolder(path)) {
      m_path = path;
      return;
    }
  }
  throw std::runtime_error("cannot create a benchmark folder in " + base);
}

CBenchFolder::~CBenchFolder() { FileSystem::RemoveTree(m_path); }

// The result of Close counts too, so a failure reported only at closing also throws.
std::string CBenchFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::string path = HostPath::Join(m_path, relative);
  CFile file = CFile::CreateForWrite(path);
  if (!file.Write(bytes) || !file.Close()) throw std::runtime_error("cannot write " + path);
  return path;
}
