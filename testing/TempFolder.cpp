// A fresh temporary folder per test.
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace fs = std::filesystem;

namespace {

// Paths are UTF-8 text on every system; Windows would read a narrow path in its ANSI code page.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string TextOf(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

CTempFolder::CTempFolder() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "zel";
  for (char& c : name) {
    if (c == '/' || c == '\\') c = '_';
  }
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // One parent per user, so that users of one machine running the tests in turn never meet in
  // a folder that the first of them made.
  fs::path parent = fs::temp_directory_path() / PathOf("zel-tests-" + Environment::UserId());
  fs::create_directories(parent);
  fs::path path = parent / PathOf(name + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(path);
  m_path = TextOf(path);
}

CTempFolder::~CTempFolder() {
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "kept for a look: %s\n", m_path.c_str());
    return;
  }
  // The platform's removal, which also takes names that the C++ library cannot reach on
  // Windows (those ending in ".", for one).
  FileSystem::RemoveTree(m_path);
}

std::string CTempFolder::operator/(const std::string& relative) const {
  std::string native = relative;
  std::replace(native.begin(), native.end(), '/', HostPath::kSeparator);
  return m_path + HostPath::kSeparator + native;
}

std::string CTempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path path = PathOf(m_path) / PathOf(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return TextOf(path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
