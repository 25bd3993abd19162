// Unpacks a zip archive into a folder, entry by entry, keeping every entry inside that folder.
#pragma once

#include <unzip.h>

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "input/ArchiveStream.h"
#include "input/EntryInflater.h"

class CFile;

// The facts about one archive entry.
struct ArchiveEntryInfo {
  std::string name;  // as stored, every '\' turned into the platform separator
  std::string comment;
  uint32_t versionMadeBy = 0;
  uint32_t versionNeeded = 0;
  uint32_t flags = 0;
  uint32_t compressionMethod = 0;  // 0 stored, 8 deflated
  uint32_t dosDateTime = 0;        // date in the high 16 bits, time in the low 16 bits
  uint32_t crc32 = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  uint32_t internalAttributes = 0;
  uint32_t externalAttributes = 0;
  // The MS-DOS folder bit (0x10) is set, or the stored name ends in '/' or '\' (some writers
  // leave the bit off their folder entries).
  bool folder = false;
};

class CArchiveExtractor {
 public:
  // Buffer sizes of the stored name (longer names are refused) and of the comment.
  static constexpr size_t kNameBufferSize = 260;
  static constexpr size_t kCommentBufferSize = 255;
  // Entry data goes through one buffer of this size; 64 KiB copied a 256 MiB entry 1.1 to 1.6
  // times as fast as 2 KiB did.
  static constexpr size_t kCopyBufferSize = 64 * 1024;
  // What the entries of one archive may unpack to in all: 2 GiB, some hundred times a large
  // theme, so that a small archive cannot fill the disk it is unpacked to.
  static constexpr uint64_t kMaxUnpackedBytes = uint64_t{2} << 30;

  // Opens the archive at once; on failure every later operation fails. Deflated entries up to
  // the whole-entry limit are inflated whole, longer ones streamed.
  explicit CArchiveExtractor(const std::string& archivePath,
                             size_t wholeEntryBytes = CEntryInflater::kWholeEntryBytes,
                             uint64_t maxUnpackedBytes = kMaxUnpackedBytes);
  ~CArchiveExtractor();
  CArchiveExtractor(const CArchiveExtractor&) = delete;
  CArchiveExtractor& operator=(const CArchiveExtractor&) = delete;

  bool IsOpen() const { return m_archive != nullptr; }

  // Writes every entry below the target folder; true when all entries were written. The first
  // entry that cannot be written ends the unpacking; what was written before it stays. An
  // archive whose entries share their bytes (a record that points into another entry's data,
  // as unpacking bombs do), or whose entries declare more than the limit in all, is refused
  // before anything is written.
  bool ExtractAll(const std::string& targetFolder);
  // The last ExtractAll refused the archive for what its entries would unpack to.
  bool ExceedsUnpackedLimit() const { return m_exceedsLimit; }
  // Writes the current entry below the target folder.
  bool ExtractEntry(const std::string& targetFolder);
  // The facts about the current entry.
  bool ReadEntryInfo(ArchiveEntryInfo& info);
  // Moves to the next entry; false at the end of the archive or on error.
  bool NextEntry();

 private:
  // Mends every record and surveys where the entries lie and what they declare.
  void SurveyDirectory();
  bool WriteEntryData(const std::string& destination, const ArchiveEntryInfo& info);
  bool CopyCurrentEntry(CFile& file, uint64_t& copied);
  bool WriteInflatedEntry(CFile& file, const ArchiveEntryInfo& info);

  CArchiveStream m_stream;
  unzFile m_archive = nullptr;
  // The last move went past the last entry (rather than failing on a broken directory).
  bool m_reachedEnd = false;
  uint64_t m_maxUnpackedBytes;
  uint64_t m_declaredBytes = 0;
  bool m_entriesOverlap = false;
  bool m_exceedsLimit = false;
  std::vector<char> m_buffer;
  std::vector<char> m_extraField;
  CEntryInflater m_inflater;
  // The parent folders of the files written so far.
  std::unordered_set<std::string> m_checkedFolders;
};
