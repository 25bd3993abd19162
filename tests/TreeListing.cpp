// What lies below a folder, walked without following links.
#include "TreeListing.h"

#include <filesystem>
#include <functional>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Files larger than this are described by their size alone: reading them would take long and
// a change of their bytes is not what these checks look for.
constexpr uintmax_t kDigestLimit = 64u << 20;

std::string Describe(const fs::directory_entry& entry) {
  // The error_code overloads keep a file that vanishes or cannot be examined from throwing; its
  // entry is then described from whatever status comes back.
  std::error_code error;
  fs::file_status status = entry.symlink_status(error);
  // symlink_status looks at the entry itself, so a link to a folder ends here with its target text
  // and is not reported as a folder. A dangling link is described the same way.
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(entry.path(), error).string();
  if (fs::is_directory(status)) return "folder";
  if (!fs::is_regular_file(status)) return "other";
  uintmax_t size = entry.file_size(error);
  std::string text = "file of " + std::to_string(size) + " bytes";
  // When the size cannot be read, file_size returns the largest uintmax_t, so this test also keeps
  // such a file from being read. A file of exactly 64 MiB still gets a digest.
  if (size <= kDigestLimit) {
    // std::hash promises equal results only within one execution of a program, so compare these
    // digests inside one test process and do not store them.
    text += ", digest " + std::to_string(std::hash<std::string>{}(ReadFileBytes(entry.path())));
  }
  return text;
}

bool IsSkipped(const std::string& relative, const std::vector<std::string>& skipped) {
  for (const auto& path : skipped) {
    // The added "/" makes the match end at a whole path part: skipping "QTheme" drops "QTheme" and
    // "QTheme/a.txt" but keeps "QTheme2". rfind with position 0 matches only at the start.
    if (relative == path || relative.rfind(path + "/", 0) == 0) return true;
  }
  return false;
}

}  // namespace

std::map<std::string, std::string> DescribeTree(const std::string& folder,
                                                const std::vector<std::string>& skipped) {
  std::map<std::string, std::string> tree;
  std::error_code error;
  // An error ends the walk, and the entries gathered until then are returned; a folder that cannot
  // be opened gives an empty map.
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string relative = fs::relative(it->path(), folder).string();
    if (IsSkipped(relative, skipped)) {
      // IsSkipped would reject the entries below as well; this saves walking them.
      it.disable_recursion_pending();
      continue;
    }
    tree[relative] = Describe(*it);
  }
  return tree;
}

std::vector<std::string> SymbolicLinksBelow(const std::string& folder) {
  std::vector<std::string> links;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_symlink()) links.push_back(it->path().string());
  }
  return links;
}

std::vector<std::string> FilesHolding(const std::string& folder, std::string_view text) {
  std::vector<std::string> files;
  std::string wide = Utf16Le(text);
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // is_regular_file follows links, so a link to a file must be ruled out separately. The size is
    // asked last, when the entry is known to be a regular file.
    if (!it->is_regular_file() || it->is_symlink() || it->file_size() > kDigestLimit) continue;
    std::string bytes = ReadFileBytes(it->path());
    // An empty text is found at position 0 of any content, so it would list each file that gets
    // this far.
    if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos)
      files.push_back(it->path().string());
  }
  return files;
}

std::string Utf16Le(std::string_view ascii) {
  std::string wide;
  for (char c : ascii) {
    // Low byte first, then a zero high byte: "ab" becomes 61 00 62 00, with no byte order mark. A
    // character outside ASCII would come out wrong, as its bytes are widened one by one.
    wide += c;
    wide += '\0';
  }
  return wide;
}
