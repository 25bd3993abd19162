// Fuzzes the whole input step, unpacking a package and reading its theme, in a scratch work tree:
// every run ends with a documented id or a theme whose files all lie in the NTheme folder, a
// package naming a place outside that folder is refused, an unpacked file holds exactly its
// entry's bytes, and nothing is written anywhere else.
//
// An input that starts like a zip archive is the package itself. Any other input describes the
// entries of a sound archive, which is written first, so that the fuzzer also reaches the
// readers of "config.spc" and the skin scheme: per entry a flag byte (bit 0 deflate, bits 1-2
// kind: file, folder attribute, Unix symbolic link, Unix file), a name length byte, the name,
// a 16-bit little-endian data length and the data; a short input simply ends the list.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "input/InputTheme.h"
#include "kernel/ThemeConverter.h"
#include "platform/EntryName.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "testing/ScopedEnvironment.h"
#include "testing/ZipFixture.h"

namespace {

constexpr std::string_view kCanaryText = "the work tree must never reach this file\n";
constexpr uint32_t kUnixFileMode = 0100644u << 16;
constexpr uint32_t kUnixLinkMode = 0120777u << 16;
constexpr uint16_t kUnixWriter = (3 << 8) | 20;

const CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("input-package");
  return scratch;
}

std::string TempBase() { return Scratch() / "temp"; }
std::string WorkRoot() { return TempBase() + "/ZEL-Temp"; }
std::string PackagePath() { return Scratch() / "input/package.ndt"; }

bool LooksLikeZip(std::string_view bytes) { return bytes.substr(0, 2) == "PK"; }

class CEntryReader {
 public:
  explicit CEntryReader(std::string_view bytes) : m_bytes(bytes) {}

  bool Next(ZipFixtureEntry& entry) {
    if (m_bytes.size() < 2) return false;
    uint8_t flags = Byte();
    entry.method = (flags & 1) != 0 ? 8 : 0;
    switch ((flags >> 1) & 3) {
      case 0: break;
      case 1: entry.folder = true; break;
      case 2:
        entry.externalAttributes = kUnixLinkMode;
        entry.versionMadeBy = kUnixWriter;
        break;
      case 3:
        entry.externalAttributes = kUnixFileMode;
        entry.versionMadeBy = kUnixWriter;
        break;
    }
    entry.name = Take(Byte());
    size_t length = m_bytes.size();
    if (length >= 2) {
      length = Byte();
      length |= static_cast<size_t>(Byte()) << 8;
    }
    entry.bytes = Take(length);
    return true;
  }

 private:
  uint8_t Byte() {
    uint8_t value = static_cast<uint8_t>(m_bytes.front());
    m_bytes.remove_prefix(1);
    return value;
  }
  std::string Take(size_t count) {
    std::string taken(m_bytes.substr(0, count));
    m_bytes.remove_prefix(taken.size());
    return taken;
  }

  std::string_view m_bytes;
};

// The entries the input describes; none for an input that is an archive itself.
std::vector<ZipFixtureEntry> DescribedEntries(std::string_view input) {
  std::vector<ZipFixtureEntry> entries;
  if (LooksLikeZip(input)) return entries;
  CEntryReader reader(input);
  for (ZipFixtureEntry entry; reader.Next(entry); entry = ZipFixtureEntry()) {
    entries.push_back(entry);
  }
  return entries;
}

bool WritePackage(std::string_view input, const std::vector<ZipFixtureEntry>& entries) {
  if (LooksLikeZip(input)) return Scratch().WriteFile("input/package.ndt", input);
  return WriteZipFixture(PackagePath(), entries);
}

// The archive keeps a name up to its first zero byte.
std::string StoredName(const ZipFixtureEntry& entry) {
  return entry.name.substr(0, entry.name.find('\0'));
}

bool IsFolderEntry(const ZipFixtureEntry& entry) {
  std::string name = StoredName(entry);
  return entry.folder || (!name.empty() && EntryName::IsSeparator(name.back()));
}

// A package that names a place outside the folder it is unpacked into is refused whole.
void CheckUnsafeNamesRefused(const std::vector<ZipFixtureEntry>& entries, bool unpacked) {
  for (const auto& entry : entries) {
    std::string name = StoredName(entry);
    if (!EntryName::IsAbsolute(name) && !EntryName::HasDotDotComponent(name)) continue;
    FuzzCheck(!unpacked, "a package with a name outside the folder was unpacked");
  }
}

// After an unpacking that succeeded, every file holds the bytes of the last entry naming it.
void CheckUnpackedBytes(const std::vector<ZipFixtureEntry>& entries, const std::string& nTheme) {
  std::map<std::string, const std::string*> files;
  for (const auto& entry : entries) {
    if (IsFolderEntry(entry)) continue;
    std::string name = EntryName::Normalized(StoredName(entry));
    auto place = FileSystem::FullPath(HostPath::Join(nTheme, name));
    FuzzCheck(place.has_value(), "an unpacked file has no full path");
    files[*place] = &entry.bytes;
  }
  for (const auto& [place, bytes] : files) {
    FuzzCheck(FileSystem::IsRegularFile(place), "an unpacked entry is not a file");
    FuzzCheck(ReadWholeFile(place) == *bytes, "an unpacked file does not hold its entry's bytes");
  }
}

// Nothing below the NTheme folder is a link, and it holds only files and folders.
void CheckPlainTree(const std::string& folder, int depth) {
  FuzzCheck(depth < 200, "the unpacked tree is impossibly deep");
  auto entries = FileSystem::ListFolder(folder);
  FuzzCheck(entries.has_value(), "an unpacked folder cannot be listed");
  for (const auto& entry : *entries) {
    std::string path = HostPath::Join(folder, entry.name);
    FuzzCheck(!FileSystem::IsSymbolicLink(path), "unpacking made a symbolic link");
    FuzzCheck(entry.type != FileSystem::EntryType::Other, "unpacking made a special file");
    if (entry.type == FileSystem::EntryType::Folder) CheckPlainTree(path, depth + 1);
  }
}

void CheckNothingWrittenOutside() {
  using Names = std::vector<std::string>;
  FuzzCheck(SortedNames(Scratch().Path()) == Names{"input", "temp"}, "a new entry beside temp");
  FuzzCheck(SortedNames(Scratch() / "input") == Names{"package.ndt"},
            "a new entry beside the package");
  FuzzCheck(SortedNames(TempBase()) == Names{"ZEL-Temp", "ZEL-Temp.lock", "canary.txt"},
            "a new entry beside the work tree");
  FuzzCheck(ReadWholeFile(TempBase() + "/canary.txt") == kCanaryText,
            "the canary beside the work tree changed");
  FuzzCheck(SortedNames(WorkRoot()) == Names{"NTheme", "QTheme"}, "a new entry in the work root");
  FuzzCheck(SortedNames(WorkRoot() + "/QTheme").empty(), "the input step wrote into QTheme");
  CheckPlainTree(WorkRoot() + "/NTheme", 0);
}

void CheckTheme(const CInputTheme& theme, const std::string& nTheme) {
  const std::string prefix = nTheme + "/";
  for (int32_t index = 0; index < theme.m_resourceCount; ++index) {
    std::string path = theme.GetResource(index)->GetPath();
    FuzzCheck(path.compare(0, prefix.size(), prefix) == 0, "a resource lies outside NTheme");
    FuzzCheck(!EntryName::HasDotDotComponent(path.substr(prefix.size())), "a resource climbs out");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The process keeps the variable: every converter of this run builds its tree in the scratch.
  static CScopedEnvironment environment;
  environment.Set("TEMP", TempBase());
  Scratch().MakeFolder("temp");
  Scratch().MakeFolder("input");
  FuzzCheck(Scratch().WriteFile("temp/canary.txt", kCanaryText), "cannot write the canary");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<ZipFixtureEntry> entries = DescribedEntries(input);
  FuzzCheck(WritePackage(input, entries), "cannot write the package");
  {
    CThemeConverter converter;
    FuzzCheck(converter.GetWorkRoot() == WorkRoot(), "the work tree is not in the scratch folder");
    int result = converter.SetInputPackage(PackagePath());
    ErrorTypeEnum id = converter.GetErrorId();
    if (result == 1) {
      FuzzCheck(converter.GetInputTheme() != nullptr, "a read package has its theme");
      CheckTheme(*converter.GetInputTheme(), converter.GetNThemeFolder());
    } else {
      FuzzCheck(result == 0 && (id == ErrorNdtNotUnzipped || id == ErrorInputTheme),
                "a refused package ends with id 12 or 17");
      FuzzCheck(converter.GetInputTheme() == nullptr, "a refused package keeps no theme");
    }
    // Id 17 comes from reading the theme, after the package was unpacked.
    bool unpacked = result == 1 || id == ErrorInputTheme;
    CheckUnsafeNamesRefused(entries, unpacked);
    if (unpacked) CheckUnpackedBytes(entries, converter.GetNThemeFolder());
  }
  CheckNothingWrittenOutside();
  return 0;
}
