// A fresh temporary folder per test.
#include "testing/TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// Gives the running test a folder of its own, builds paths and files inside it, and removes the
// whole tree when the object goes, unless the test has failed by then. The constructor throws when
// a folder cannot be made.
CTempFolder::CTempFolder() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "zel";
  for (char& c : name) {
    // Parameterized tests have slashes in their names, as in "Sizes/Zip.Reads/0", which would
    // otherwise become nested folders.
    if (c == '/' || c == '\\') c = '_';
  }
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // One parent per user, so that users of one machine running the tests in turn never meet in
  // a folder that the first of them made.
  fs::path parent = fs::temp_directory_path() / ("zel-tests-" + std::to_string(::geteuid()));
  fs::create_directories(parent);
  // The counter tells apart folders made within one clock tick; create_directories accepts an
  // existing folder, so only the name keeps two objects apart.
  fs::path path = parent / (name + "-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  fs::create_directories(path);
  m_path = path.string();
}

CTempFolder::~CTempFolder() {
  if (::testing::Test::HasFailure()) {
    std::fprintf(stderr, "kept for a look: %s\n", m_path.c_str());
    return;
  }
  // With an error_code remove_all reports failures without throwing a filesystem error, which
  // would end the process if it left a destructor.
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

std::string CTempFolder::operator/(const std::string& relative) const {
  return m_path + "/" + relative;
}

std::string CTempFolder::WriteFile(const std::string& relative, const std::string& bytes) const {
  fs::path path = fs::path(m_path) / relative;
  // An ofstream creates no folders, so those in a relative path such as "a/b.txt" have to exist
  // first.
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
