// The archive file as minizip reads it, with the zip64 sizes and offsets that Debian's minizip
// leaves undecoded written into their 32-bit central-directory fields.
#pragma once

#include <unzip.h>

#include <cstdint>
#include <map>
#include <string>

// Debian's minizip 1.1 compares the 32-bit fields of a central-directory record with an
// unsigned long -1, which never matches 0xFFFFFFFF on 64-bit Linux: the values in the zip64
// extra field are never taken. The entry then claims 4 GiB sizes, its CRC-32 is never checked
// and, when the compressed size or the local header offset is in the zip64 field, its data
// cannot be read at all. This stream overlays each such field, as minizip reads it, with the
// value from the zip64 field, so that minizip sees an ordinary record.
class CArchiveStream {
 public:
  explicit CArchiveStream(std::string path);
  ~CArchiveStream();
  CArchiveStream(const CArchiveStream&) = delete;
  CArchiveStream& operator=(const CArchiveStream&) = delete;

  const std::string& Path() const { return m_path; }
  // The file functions to hand to unzOpen2_64.
  zlib_filefunc64_def* Functions() { return &m_functions; }

  // Reads the central-directory record at the position and overlays those of its size and
  // offset fields that are held in its zip64 extra field. Records that cannot be read, and
  // values of 4 GiB and more, are left as they are.
  void MendCentralRecord(uint64_t position);

  // The number of bytes overlaid so far.
  size_t PatchedByteCount() const { return m_patches.size(); }

  // Reads the bytes at the position of the file as they are, through a handle of its own that
  // leaves minizip's position untouched; false unless all of them were read.
  bool ReadAt(uint64_t position, void* buffer, size_t size);

 private:
  static voidpf Open(voidpf opaque, const void* filename, int mode);
  static uLong Read(voidpf opaque, voidpf stream, void* buffer, uLong size);
  static uLong Write(voidpf opaque, voidpf stream, const void* buffer, uLong size);
  static ZPOS64_T Tell(voidpf opaque, voidpf stream);
  static long Seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin);
  static int Close(voidpf opaque, voidpf stream);
  static int TestError(voidpf opaque, voidpf stream);

  void Overlay(uint64_t position, unsigned char* bytes, size_t size) const;
  void PatchField(uint64_t position, uint64_t value);

  std::string m_path;
  zlib_filefunc64_def m_base{};
  zlib_filefunc64_def m_functions{};
  // A second handle for reading records ahead of minizip, so that its own position is untouched.
  voidpf m_probe = nullptr;
  // File position -> the byte minizip is shown there.
  std::map<uint64_t, unsigned char> m_patches;
};
