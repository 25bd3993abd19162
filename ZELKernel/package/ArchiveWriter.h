// Writes a zip archive through minizip: entries deflated from files by the entry deflater,
// named relative to a base folder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "package/EntryDeflater.h"
#include "platform/FileSystem.h"

class CArchiveWriter {
 public:
  CArchiveWriter() = default;
  // Deflates with the given limits of the whole-file engine and the sample (for tests).
  explicit CArchiveWriter(CEntryDeflater::Limits limits) : m_limits(limits) {}
  // Closes an open archive; a failure to close is not reported from here.
  virtual ~CArchiveWriter();
  CArchiveWriter(const CArchiveWriter&) = delete;
  CArchiveWriter& operator=(const CArchiveWriter&) = delete;

  // Creates the archive at the path (an existing file is replaced) or, with append and an
  // existing file, writes a new archive after its bytes. Without a base folder, the folder
  // of the path is the base folder.
  bool Open(std::string_view path, std::optional<std::string_view> baseFolder, bool append);
  // Adds the regular file at base folder + name (or at name when it is a path of this platform
  // that is absolute) as one deflated entry. A relative name is an entry name: '/' and '\' both
  // part it. With flatten the entry is named by the bare file name; otherwise by the name
  // relative to the base folder, with "/" between its parts. A name with a ".."
  // component, a folder and a link are refused.
  bool AddFile(std::string_view name, bool flatten);
  // Writes the central directory; true also when no archive was open.
  bool Close();
  // Entries of files written later than the moment (seconds since 1970 UTC) carry that moment
  // instead, in local time as every entry time; earlier files keep theirs. None, as at the
  // start, stamps each entry with its file's last-write time. Kept for later archives.
  void ClampTimesTo(std::optional<int64_t> latest) { m_latestTime = latest; }

  bool IsOpen() const { return m_archive != nullptr; }

  // MS-DOS time stamps hold the years 1980 to 2107 only: a time outside (or none) is kept at
  // the nearer end, none at the start.
  static FileSystem::LocalTime InDosRange(std::optional<FileSystem::LocalTime> time);
  const std::string& GetBaseFolder() const { return m_baseFolder; }
  uint32_t GetEntryCount() const { return m_entryCount; }
  uint32_t GetByteCount() const { return m_byteCount; }

 private:
  std::optional<std::string> EntryNameOf(std::string_view name, bool flatten) const;

  void* m_archive = nullptr;  // minizip's zipFile
  std::string m_baseFolder;
  uint32_t m_entryCount = 0;
  uint32_t m_byteCount = 0;
  std::optional<int64_t> m_latestTime;
  CEntryDeflater::Limits m_limits;
  std::unique_ptr<CEntryDeflater> m_deflater;  // kept for the next archive: its buffers are large
};
