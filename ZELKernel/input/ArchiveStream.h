// The archive file as minizip reads it, with the zip64 sizes and offsets that Debian's minizip
// leaves undecoded written into their 32-bit central-directory fields.
#pragma once

#include <unzip.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Debian's minizip 1.1 compares the 32-bit fields of a central-directory record with an
// unsigned long -1, which never matches 0xFFFFFFFF on 64-bit Linux: the values in the zip64
// extra field are never taken. The entry then claims 4 GiB sizes, its CRC-32 is never checked
// and, when the compressed size or the local header offset is in the zip64 field, its data
// cannot be read at all. This stream overlays each such field, as minizip reads it, with the
// value from the zip64 field, so that minizip sees an ordinary record.
//
// minizip reads the directory and the local headers in pieces of a few bytes, each after a
// seek; through stdio every such seek costs a system call and a fresh read of the file. The
// stream keeps two blocks of the file in memory and answers small reads from them, its own
// reads ahead of minizip included, so that a package of thousands of small entries is read
// with a few hundred calls. Reads of a block's size or more go to the file directly.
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

  // Where the entry of a central-directory record lies in the file, from its local header to
  // the end of its data, and the size it declares unpacked; with the mended values.
  struct EntrySpan {
    uint64_t begin = 0;
    uint64_t end = 0;
    uint64_t uncompressedSize = 0;
  };
  // None when the record or its local header cannot be read.
  std::optional<EntrySpan> EntrySpanOf(uint64_t centralPosition);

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

  static constexpr uint64_t kBlockSize = 64 * 1024;
  struct Block {
    uint64_t start = 0;
    std::vector<unsigned char> bytes;  // empty: holds nothing
  };
  // Copies what the blocks hold from the position on, filling a block where needed; the number
  // of bytes given, fewer only at the end of the file or when it cannot be read.
  size_t ReadThroughBlocks(voidpf stream, uint64_t position, unsigned char* buffer, size_t size);
  Block* BlockAt(voidpf stream, uint64_t position);
  void ForgetBlocks();

  std::string m_path;
  zlib_filefunc64_def m_base{};
  zlib_filefunc64_def m_functions{};
  // A second handle for reading records ahead of minizip, so that its own position is untouched.
  voidpf m_probe = nullptr;
  // File position -> the byte minizip is shown there.
  std::map<uint64_t, unsigned char> m_patches;
  // minizip's position in the file, and the blocks it was last read from (the directory's and
  // a local header's, mostly), the one used last first.
  uint64_t m_position = 0;
  std::array<Block, 2> m_blocks;
};
