// Unpacks a zip archive into a folder over minizip, keeping every entry inside that folder.
#include "input/ArchiveExtractor.h"

#include <algorithm>
#include <cstring>

#include "input/ExtractPaths.h"
#include "platform/EntryName.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

constexpr uint32_t kFolderAttribute = 0x10;
constexpr size_t kMaxExtraFieldSize = 0xFFFF;

uint32_t Clamp32(uint64_t value) {
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

// A name may not climb out of the target folder, nor start anywhere but inside it.
bool IsSafeEntryName(const std::string& name) {
  return !name.empty() && !EntryName::IsAbsolute(name) && !EntryName::HasDotDotComponent(name);
}

// True when a folder on the way from the target folder to the entry is a symbolic link: writing
// below it would land wherever the link points.
bool PassesThroughLink(const std::string& targetFolder, const std::string& name) {
  for (size_t cut = name.find(EntryName::kSeparator); cut != std::string::npos;
       cut = name.find(EntryName::kSeparator, cut + 1)) {
    if (FileSystem::IsSymbolicLink(HostPath::Join(targetFolder, name.substr(0, cut)))) return true;
  }
  return false;
}

}  // namespace

CArchiveExtractor::CArchiveExtractor(const std::string& archivePath, size_t wholeEntryBytes,
                                     uint64_t maxUnpackedBytes)
    : m_stream(FileSystem::FullPath(archivePath).value_or(std::string())),
      m_maxUnpackedBytes(maxUnpackedBytes),
      m_inflater(wholeEntryBytes) {
  if (m_stream.Path().empty()) return;
  m_archive = unzOpen2_64(m_stream.Path().c_str(), m_stream.Functions());
  if (m_archive == nullptr) return;
  m_buffer.resize(kCopyBufferSize);
  m_extraField.resize(kMaxExtraFieldSize);
  SurveyDirectory();
}

CArchiveExtractor::~CArchiveExtractor() {
  if (m_archive == nullptr) return;
  unzCloseCurrentFile(m_archive);
  unzClose(m_archive);
}

// minizip walks the directory by record lengths, which the mending leaves alone; once every
// record is mended, the walk starts again from the first entry. Each entry's bytes, from its
// local header to the end of its data, belong to it alone in a sound archive; an entry whose
// span cannot be read fails later, when its data is read.
void CArchiveExtractor::SurveyDirectory() {
  std::vector<CArchiveStream::EntrySpan> spans;
  for (int status = unzGoToFirstFile(m_archive); status == UNZ_OK;
       status = unzGoToNextFile(m_archive)) {
    uint64_t position = unzGetOffset64(m_archive);
    m_stream.MendCentralRecord(position);
    std::optional<CArchiveStream::EntrySpan> span = m_stream.EntrySpanOf(position);
    if (!span) continue;
    spans.push_back(*span);
    m_declaredBytes += span->uncompressedSize;
  }
  std::sort(spans.begin(), spans.end(),
            [](const auto& a, const auto& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].begin < spans[i - 1].end) m_entriesOverlap = true;
  }
  unzGoToFirstFile(m_archive);
}

bool CArchiveExtractor::ExtractAll(const std::string& targetFolder) {
  m_exceedsLimit = false;
  if (m_archive == nullptr || targetFolder.empty() || m_entriesOverlap) return false;
  if (m_declaredBytes > m_maxUnpackedBytes) {
    m_exceedsLimit = true;
    return false;
  }
  if (!FileSystem::CreateFolderPath(targetFolder)) return false;
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(m_archive, &global) != UNZ_OK || global.number_entry == 0) return false;
  if (unzGoToFirstFile(m_archive) != UNZ_OK) return false;
  do {
    if (!ExtractEntry(targetFolder)) return false;
  } while (NextEntry());
  // A directory that breaks off before its last entry must not pass for a complete package.
  return m_reachedEnd;
}

bool CArchiveExtractor::ExtractEntry(const std::string& targetFolder) {
  ArchiveEntryInfo info;
  if (!ReadEntryInfo(info)) return false;
  if (!IsSafeEntryName(info.name)) return false;
  std::string destination = HostPath::Join(targetFolder, info.name);
  std::string parent = HostPath::FolderOf(destination);
  // A folder that an earlier file entry's way was checked through and made is still a real
  // folder: nothing here makes a link, and a file cannot take the place of a folder.
  bool checkedWay = !info.folder && m_checkedFolders.contains(parent);
  if (!checkedWay && PassesThroughLink(targetFolder, info.name)) return false;
  if (info.folder) return FileSystem::CreateFolderPath(destination);
  if (!checkedWay) {
    if (!ExtractPaths::CreateParentFolder(destination)) return false;
    m_checkedFolders.insert(parent);
  }
  // Only folders and regular files are ever made: a symbolic-link entry (a Unix mode in the
  // external attributes) lands as a plain file holding the link text.
  if (!WriteEntryData(destination, info)) return false;
  ExtractPaths::SetEntryFileTime(destination, info.dosDateTime);
  return true;
}

bool CArchiveExtractor::ReadEntryInfo(ArchiveEntryInfo& info) {
  if (m_archive == nullptr) return false;
  unz_file_info64 raw{};
  char name[kNameBufferSize];
  char comment[kCommentBufferSize];
  if (unzGetCurrentFileInfo64(m_archive, &raw, name, sizeof name, m_extraField.data(),
                              m_extraField.size(), comment, sizeof comment) != UNZ_OK) {
    return false;
  }
  // A name cut short by the buffer would name another file.
  if (raw.size_filename >= sizeof name) return false;
  std::string storedName(name, strnlen(name, raw.size_filename));
  info.name = EntryName::Normalized(storedName);
  info.comment.assign(comment,
                      strnlen(comment, std::min<size_t>(raw.size_file_comment, sizeof comment)));
  info.versionMadeBy = static_cast<uint32_t>(raw.version);
  info.versionNeeded = static_cast<uint32_t>(raw.version_needed);
  info.flags = static_cast<uint32_t>(raw.flag);
  info.compressionMethod = static_cast<uint32_t>(raw.compression_method);
  info.dosDateTime = static_cast<uint32_t>(raw.dosDate);
  info.crc32 = static_cast<uint32_t>(raw.crc);
  info.compressedSize = Clamp32(raw.compressed_size);
  info.uncompressedSize = Clamp32(raw.uncompressed_size);
  info.internalAttributes = static_cast<uint32_t>(raw.internal_fa);
  info.externalAttributes = static_cast<uint32_t>(raw.external_fa);
  bool endsInSeparator = !storedName.empty() && EntryName::IsSeparator(storedName.back());
  info.folder = (info.externalAttributes & kFolderAttribute) != 0 || endsInSeparator;
  return true;
}

bool CArchiveExtractor::NextEntry() {
  if (m_archive == nullptr) return false;
  int status = unzGoToNextFile(m_archive);
  m_reachedEnd = status == UNZ_END_OF_LIST_OF_FILE;
  return status == UNZ_OK;
}

bool CArchiveExtractor::WriteEntryData(const std::string& destination,
                                       const ArchiveEntryInfo& info) {
  CFile file = CFile::CreateForWrite(destination);
  if (!file.IsOpen()) return false;
  if (m_inflater.Takes(info)) return WriteInflatedEntry(file, info);
  if (unzOpenCurrentFile(m_archive) != UNZ_OK) return false;
  uint64_t copied = 0;
  bool ended = CopyCurrentEntry(file, copied);
  bool closed = file.Close();
  // minizip checks the CRC-32 only here, and only once the declared size has been read: data
  // that ends early or does not match its CRC is corrupt and must not be converted.
  bool sound = unzCloseCurrentFile(m_archive) == UNZ_OK;
  return ended && closed && sound && copied == info.uncompressedSize;
}

bool CArchiveExtractor::CopyCurrentEntry(CFile& file, uint64_t& copied) {
  for (;;) {
    int got =
        unzReadCurrentFile(m_archive, m_buffer.data(), static_cast<unsigned>(m_buffer.size()));
    if (got == 0) return true;
    if (got < 0) return false;
    if (!file.Write(m_buffer.data(), static_cast<size_t>(got))) return false;
    copied += static_cast<uint64_t>(got);
  }
}

bool CArchiveExtractor::WriteInflatedEntry(CFile& file, const ArchiveEntryInfo& info) {
  // The inflater checks the size and the CRC-32 before a byte is written.
  std::optional<std::string_view> bytes = m_inflater.Inflate(m_archive, m_stream, info);
  bool written = bytes && file.Write(bytes->data(), bytes->size());
  bool closed = file.Close();
  return written && closed;
}
