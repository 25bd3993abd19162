// Writes a zip archive through minizip: entries deflated from files by the entry deflater,
// named relative to a base folder.
#include "package/ArchiveWriter.h"

#include <zip.h>

#include <cstring>

#include "package/EntryDeflater.h"
#include "platform/EntryName.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "platform/ZipStreams.h"

namespace {

// The base folder is a path of this platform, taken as it is: a '\' in a POSIX folder name is
// part of that name, and turning it into a separator would read the files of another folder.
std::string BaseFolderFor(const std::string& fullPath, std::optional<std::string_view> given) {
  if (!given) return HostPath::FolderOf(fullPath) + HostPath::kSeparator;
  return HostPath::Join(*given, "");
}

FileSystem::LocalTime LocalWriteTime(const std::string& path, std::optional<int64_t> latest) {
  std::optional<int64_t> seconds = FileSystem::LastWriteTime(path);
  if (!seconds) return CArchiveWriter::InDosRange(std::nullopt);
  if (latest && *seconds > *latest) seconds = latest;
  return CArchiveWriter::InDosRange(FileSystem::ToLocalTime(*seconds));
}

zip_fileinfo EntryFacts(const std::string& path, std::optional<int64_t> latest) {
  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  FileSystem::LocalTime time = LocalWriteTime(path, latest);
  info.tmz_date.tm_year = static_cast<uInt>(time.year);
  info.tmz_date.tm_mon = static_cast<uInt>(time.month);
  info.tmz_date.tm_mday = static_cast<uInt>(time.day);
  info.tmz_date.tm_hour = static_cast<uInt>(time.hour);
  info.tmz_date.tm_min = static_cast<uInt>(time.minute);
  info.tmz_date.tm_sec = static_cast<uInt>(time.second);
  // With the MS-DOS field 0, minizip encodes the fields above.
  info.dosDate = 0;
  info.internal_fa = 0;
  // Only regular files become entries, each marked as the archive attribute (0x20) alone, as
  // Linux writes it: the attributes of the staged file on the user's disk (compressed,
  // encrypted, indexed ...) would make the package depend on how that disk is set up.
  constexpr uLong kRegularFileAttribute = 0x20;
  info.external_fa = kRegularFileAttribute;
  return info;
}

// How an entry's name is marked: "version made by" and the general purpose bits.
struct NameMarking {
  uLong versionMadeBy;
  uLong flags;
};

// A name that is UTF-8 beyond ASCII carries bit 11 (the name is UTF-8) and names Windows NTFS
// as the host it was made on: Info-ZIP's unzip reads a name from the MS-DOS host (minizip's
// 0) in the old OEM code page even with bit 11 set. The attribute word (0x20 for a file)
// means the same on both hosts. A name of ASCII alone is written as before, and a name that is
// not UTF-8 never claims to be.
NameMarking MarkingOf(const std::string& name) {
  constexpr uLong kLanguageEncoding = 1u << 11;
  constexpr uLong kMadeOnNtfs = 10u << 8;
  bool beyondAscii = false;
  for (char c : name) beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
  if (beyondAscii && TextCodec::IsUtf8(name)) return {kMadeOnNtfs, kLanguageEncoding};
  return {0, 0};
}

}  // namespace

FileSystem::LocalTime CArchiveWriter::InDosRange(std::optional<FileSystem::LocalTime> time) {
  constexpr FileSystem::LocalTime kFirst = {1980, 0, 1, 0, 0, 0};
  constexpr FileSystem::LocalTime kLast = {2107, 11, 31, 23, 59, 58};
  if (!time || time->year < kFirst.year) return kFirst;
  if (time->year > kLast.year) return kLast;
  return *time;
}

CArchiveWriter::~CArchiveWriter() { Close(); }

bool CArchiveWriter::Open(std::string_view path, std::optional<std::string_view> baseFolder,
                          bool append) {
  Close();
  if (path.empty()) return false;
  std::optional<std::string> fullPath = FileSystem::FullPath(std::string(path));
  if (!fullPath) return false;
  bool appending = append && FileSystem::Exists(*fullPath);
  zlib_filefunc64_def functions = ZipStreams::FileFunctions();
  m_archive = zipOpen2_64(fullPath->c_str(),
                          appending ? APPEND_STATUS_CREATEAFTER : APPEND_STATUS_CREATE, nullptr,
                          &functions);
  if (m_archive == nullptr) return false;
  m_baseFolder = BaseFolderFor(*fullPath, baseFolder);
  if (!m_deflater) m_deflater = std::make_unique<CEntryDeflater>(m_limits);
  return true;
}

bool CArchiveWriter::AddFile(std::string_view name, bool flatten) {
  if (!IsOpen()) return false;
  // Such a name would reach outside the base folder, and so would its entry when unpacked.
  if (!flatten && EntryName::HasDotDotComponent(name)) return false;
  std::optional<std::string> entryName = EntryNameOf(name, flatten);
  if (!entryName) return false;
  // The name is one of this system's paths: a '\' separates only where the system says so.
  std::string filePath(name);
  if (!HostPath::IsAbsolute(name)) filePath.insert(0, m_baseFolder);
  // Folders open for reading on this platform; only regular files become entries.
  if (!FileSystem::IsRegularFile(filePath)) return false;
  CFile file = CFile::OpenForRead(filePath);
  if (!file.IsOpen()) return false;

  zip_fileinfo facts = EntryFacts(filePath, m_latestTime);
  // The entry is begun raw once the deflater knows its form: it supplies the deflated bytes (or,
  // where deflating makes them larger, the bytes as they are), the CRC-32 and the size. The
  // header says deflate at the default level, which is what deflated bytes are, or stored, and
  // carries the name's encoding flag.
  NameMarking marking = MarkingOf(*entryName);
  bool begun = false;
  auto begin = [&](bool stored) {
    begun = zipOpenNewFileInZip4(m_archive, entryName->c_str(), &facts, nullptr, 0, nullptr, 0,
                                 nullptr, stored ? 0 : Z_DEFLATED,
                                 stored ? 0 : Z_DEFAULT_COMPRESSION, /*raw=*/1, -MAX_WBITS,
                                 DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, /*password=*/nullptr,
                                 /*crcForCrypting=*/0, marking.versionMadeBy,
                                 marking.flags) == ZIP_OK;
    if (begun) ++m_entryCount;
    return begun;
  };
  std::optional<CEntryDeflater::Entry> entry =
      m_deflater->Deflate(file, begin, [this](const unsigned char* bytes, size_t size) {
        return zipWriteInFileInZip(m_archive, bytes, static_cast<unsigned>(size)) == ZIP_OK;
      });
  if (entry) m_byteCount += static_cast<uint32_t>(entry->size);
  // Closing the entry writes its CRC and sizes. After a read error the entry holds the bytes
  // read before it and stays readable, but the file was not added.
  uint32_t crc = entry ? entry->crc32 : 0;
  uLong size = entry ? static_cast<uLong>(entry->size) : 0;
  bool closed = !begun || zipCloseFileInZipRaw(m_archive, size, crc) == ZIP_OK;
  return begun && entry && !entry->readFailed && closed;
}

bool CArchiveWriter::Close() {
  bool closed = true;
  if (m_archive != nullptr) closed = zipClose(m_archive, nullptr) == ZIP_OK;
  m_archive = nullptr;
  m_baseFolder.clear();
  m_entryCount = 0;
  m_byteCount = 0;
  return closed;
}

std::optional<std::string> CArchiveWriter::EntryNameOf(std::string_view name, bool flatten) const {
  if (flatten) return EntryName::FileNameOf(name);
  if (HostPath::IsAbsolute(name)) {
    if (!name.starts_with(m_baseFolder)) return std::nullopt;
    return HostPath::AsEntryName(name.substr(m_baseFolder.size()));
  }
  std::string entry = HostPath::AsEntryName(name);
  if (entry.starts_with("./")) entry.erase(0, 2);
  // Such a name is no name below the base folder.
  if (entry.starts_with(EntryName::kSeparator)) return std::nullopt;
  return entry;
}
