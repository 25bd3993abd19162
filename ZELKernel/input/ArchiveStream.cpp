// The archive file as minizip reads it, with undecoded zip64 fields mended.
#include "input/ArchiveStream.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/ZipStreams.h"

namespace {

// Stands between minizip and the platform's file functions and hands out the file's bytes with
// corrections laid over them. MendCentralRecord reads a record raw, takes its wide values from the
// extra field and keeps them as single bytes in m_patches, which Read and EntrySpanOf apply; a
// record has to be mended before it is read through either. The two blocks hold unpatched bytes
// and serve both minizip's handle and the probe handle. The position minizip sees is the number
// m_position, so the real handle is moved anew before each read or write.
constexpr uint32_t kCentralRecordSignature = 0x02014b50;
constexpr size_t kCentralRecordSize = 46;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr size_t kLocalHeaderSize = 30;
// Offsets of the name and extra field lengths in a local header.
constexpr size_t kLocalNameLengthField = 26;
constexpr size_t kLocalExtraLengthField = 28;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kNoValue32 = 0xFFFFFFFF;

// Offsets of the fields in a central-directory record.
constexpr size_t kCompressedSizeField = 20;
constexpr size_t kUncompressedSizeField = 24;
constexpr size_t kNameLengthField = 28;
constexpr size_t kExtraLengthField = 30;
constexpr size_t kLocalHeaderOffsetField = 42;

uint16_t Little16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t Little32(const unsigned char* bytes) {
  return static_cast<uint32_t>(Little16(bytes)) |
         (static_cast<uint32_t>(Little16(bytes + 2)) << 16);
}

uint64_t Little64(const unsigned char* bytes) {
  return static_cast<uint64_t>(Little32(bytes)) |
         (static_cast<uint64_t>(Little32(bytes + 4)) << 32);
}

// The data of the zip64 record in an extra field, or none.
std::string_view Zip64Record(std::string_view extra) {
  // Each part is a 2-byte id, a 2-byte length and that many bytes. With a foreign part of 5 bytes
  // in front, the first pass drops 4 + 5 bytes and the second stands on the zip64 header. Fewer
  // than 4 bytes left cannot hold a header and end the search.
  while (extra.size() >= 4) {
    auto* header = reinterpret_cast<const unsigned char*>(extra.data());
    uint16_t id = Little16(header);
    size_t length = Little16(header + 2);
    extra.remove_prefix(4);
    if (length > extra.size()) return {};
    if (id == kZip64ExtraId) return extra.substr(0, length);
    extra.remove_prefix(length);
  }
  return {};
}

CArchiveStream* Self(voidpf opaque) { return static_cast<CArchiveStream*>(opaque); }

}  // namespace

CArchiveStream::CArchiveStream(std::string path) : m_path(std::move(path)) {
  m_base = ZipStreams::FileFunctions();
  m_functions.zopen64_file = &CArchiveStream::Open;
  m_functions.zread_file = &CArchiveStream::Read;
  m_functions.zwrite_file = &CArchiveStream::Write;
  m_functions.ztell64_file = &CArchiveStream::Tell;
  m_functions.zseek64_file = &CArchiveStream::Seek;
  m_functions.zclose_file = &CArchiveStream::Close;
  m_functions.zerror_file = &CArchiveStream::TestError;
  // The callbacks are static and find their object through this pointer, so the object must stay
  // at its address and outlive each handle opened through Functions().
  m_functions.opaque = this;
}

CArchiveStream::~CArchiveStream() {
  if (m_probe != nullptr) m_base.zclose_file(m_base.opaque, m_probe);
}

void CArchiveStream::MendCentralRecord(uint64_t position) {
  std::array<unsigned char, kCentralRecordSize> record{};
  if (!ReadAt(position, record.data(), record.size())) return;
  if (Little32(record.data()) != kCentralRecordSignature) return;
  uint32_t uncompressed = Little32(&record[kUncompressedSizeField]);
  uint32_t compressed = Little32(&record[kCompressedSizeField]);
  uint32_t offset = Little32(&record[kLocalHeaderOffsetField]);
  if (uncompressed != kNoValue32 && compressed != kNoValue32 && offset != kNoValue32) return;

  size_t nameLength = Little16(&record[kNameLengthField]);
  std::string extra(Little16(&record[kExtraLengthField]), '\0');
  // The extra field follows the name: with a record at 1000 and a 9-byte name it starts at 1000 +
  // 46 + 9 = 1055.
  if (!ReadAt(position + kCentralRecordSize + nameLength, extra.data(), extra.size())) return;
  std::string_view zip64 = Zip64Record(extra);

  // The record holds, in this order, exactly the values whose 32-bit fields are 0xFFFFFFFF.
  struct Field {
    size_t offset;
    bool inZip64;
  };
  // Uncompressed comes before compressed here, as in the zip64 record, although their places in
  // the central record are the other way round.
  const Field fields[] = {{kUncompressedSizeField, uncompressed == kNoValue32},
                          {kCompressedSizeField, compressed == kNoValue32},
                          {kLocalHeaderOffsetField, offset == kNoValue32}};
  for (const Field& field : fields) {
    // A field that holds its own value takes no bytes of the zip64 record; when just the offset is
    // marked, the first 8 bytes are the offset.
    if (!field.inZip64) continue;
    if (zip64.size() < 8) return;
    PatchField(position + field.offset,
               Little64(reinterpret_cast<const unsigned char*>(zip64.data())));
    // Steps on even if PatchField declined the value, so that the next field reads its own 8
    // bytes.
    zip64.remove_prefix(8);
  }
}

std::optional<CArchiveStream::EntrySpan> CArchiveStream::EntrySpanOf(uint64_t centralPosition) {
  std::array<unsigned char, kCentralRecordSize> record{};
  if (!ReadAt(centralPosition, record.data(), record.size())) return std::nullopt;
  // ReadAt gives raw bytes, so mended values have to be laid over them before the fields are
  // taken.
  Overlay(centralPosition, record.data(), record.size());
  if (Little32(record.data()) != kCentralRecordSignature) return std::nullopt;
  EntrySpan span;
  span.begin = Little32(&record[kLocalHeaderOffsetField]);
  span.uncompressedSize = Little32(&record[kUncompressedSizeField]);
  std::array<unsigned char, kLocalHeaderSize> local{};
  if (!ReadAt(span.begin, local.data(), local.size())) return std::nullopt;
  if (Little32(local.data()) != kLocalHeaderSignature) return std::nullopt;
  // The lengths come from the local header, whose extra field may differ from the central one. A
  // header at 0 with a 9-byte name, no extra field and 5 packed bytes gives 0 + 30 + 9 + 0 + 5 =
  // 44.
  span.end = span.begin + kLocalHeaderSize + Little16(&local[kLocalNameLengthField]) +
             Little16(&local[kLocalExtraLengthField]) + Little32(&record[kCompressedSizeField]);
  return span;
}

void CArchiveStream::PatchField(uint64_t position, uint64_t value) {
  // 0xFFFFFFFF itself is refused too, as it would read as the marker again.
  if (value >= kNoValue32) return;
  for (int i = 0; i < 4; ++i) {
    m_patches[position + static_cast<uint64_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
  }
}

bool CArchiveStream::ReadAt(uint64_t position, void* buffer, size_t size) {
  if (size == 0) return true;
  if (m_probe == nullptr) {
    m_probe = m_base.zopen64_file(m_base.opaque, m_path.c_str(),
                                  ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
  }
  if (m_probe == nullptr) return false;
  if (size < kBlockSize)
    return ReadThroughBlocks(m_probe, position, static_cast<unsigned char*>(buffer), size) == size;
  if (m_base.zseek64_file(m_base.opaque, m_probe, position, ZLIB_FILEFUNC_SEEK_SET) != 0) {
    return false;
  }
  return m_base.zread_file(m_base.opaque, m_probe, buffer, size) == size;
}

void CArchiveStream::Overlay(uint64_t position, unsigned char* bytes, size_t size) const {
  // A read may begin or end inside a field. With patches at 1024 to 1027, a one-byte read at 1025
  // gets just that patch, in bytes[0].
  for (auto it = m_patches.lower_bound(position); it != m_patches.end(); ++it) {
    if (it->first >= position + size) break;
    bytes[it->first - position] = it->second;
  }
}

voidpf CArchiveStream::Open(voidpf opaque, const void* filename, int mode) {
  CArchiveStream* self = Self(opaque);
  // The file may have changed since the last handle, so the blocks go; the patches stay. As the
  // position belongs to the object, one handle from Open can be in use at a time.
  self->ForgetBlocks();
  self->m_position = 0;
  return self->m_base.zopen64_file(self->m_base.opaque, filename, mode);
}

uLong CArchiveStream::Read(voidpf opaque, voidpf stream, void* buffer, uLong size) {
  CArchiveStream* self = Self(opaque);
  auto* bytes = static_cast<unsigned char*>(buffer);
  const uint64_t position = self->m_position;
  size_t got = 0;
  if (size < kBlockSize) {
    got = self->ReadThroughBlocks(stream, position, bytes, size);
  } else if (self->m_base.zseek64_file(self->m_base.opaque, stream, position,
                                       ZLIB_FILEFUNC_SEEK_SET) == 0) {
    got = self->m_base.zread_file(self->m_base.opaque, stream, buffer, size);
  }
  self->m_position += got;
  if (!self->m_patches.empty()) self->Overlay(position, bytes, got);
  return static_cast<uLong>(got);
}

size_t CArchiveStream::ReadThroughBlocks(voidpf stream, uint64_t position, unsigned char* buffer,
                                         size_t size) {
  size_t done = 0;
  while (done < size) {
    const Block* block = BlockAt(stream, position + done);
    if (block == nullptr) break;
    const size_t offset = static_cast<size_t>(position + done - block->start);
    // BlockAt returned a block that contains the position, so at least one byte is taken and the
    // loop moves on. Reading 20 bytes at 65529 takes 7 from the first block and 13 from the next.
    const size_t take = std::min(size - done, block->bytes.size() - offset);
    std::copy_n(block->bytes.data() + offset, take, buffer + done);
    done += take;
  }
  return done;
}

CArchiveStream::Block* CArchiveStream::BlockAt(voidpf stream, uint64_t position) {
  for (Block& block : m_blocks) {
    // Comparing with the bytes held, not with kBlockSize, makes an emptied block and the short
    // block at the file's end match no more than they have.
    if (position >= block.start && position - block.start < block.bytes.size()) {
      if (&block != &m_blocks[0]) std::swap(block, m_blocks[0]);
      return &m_blocks[0];
    }
  }
  // The block used longer ago is filled anew and becomes the first.
  std::swap(m_blocks[0], m_blocks[1]);
  Block& block = m_blocks[0];
  block.start = position - position % kBlockSize;
  block.bytes.resize(kBlockSize);
  size_t got = 0;
  if (m_base.zseek64_file(m_base.opaque, stream, block.start, ZLIB_FILEFUNC_SEEK_SET) == 0)
    got = m_base.zread_file(m_base.opaque, stream, block.bytes.data(), kBlockSize);
  block.bytes.resize(got);
  if (position - block.start >= got) return nullptr;
  return &block;
}

void CArchiveStream::ForgetBlocks() {
  for (Block& block : m_blocks) block.bytes.clear();
}

uLong CArchiveStream::Write(voidpf opaque, voidpf stream, const void* buffer, uLong size) {
  CArchiveStream* self = Self(opaque);
  // The blocks may hold the bytes about to be written over.
  self->ForgetBlocks();
  if (self->m_base.zseek64_file(self->m_base.opaque, stream, self->m_position,
                                ZLIB_FILEFUNC_SEEK_SET) != 0)
    return 0;
  uLong written = self->m_base.zwrite_file(self->m_base.opaque, stream, buffer, size);
  self->m_position += written;
  return written;
}

// The real handle stands wherever the last block or large read left it, so it cannot answer this.
ZPOS64_T CArchiveStream::Tell(voidpf opaque, voidpf) { return Self(opaque)->m_position; }

long CArchiveStream::Seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
  CArchiveStream* self = Self(opaque);
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      // Moves the number alone; a position past the end is accepted and shows later as a read of 0
      // bytes.
      self->m_position = offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
      self->m_position += offset;
      return 0;
    case ZLIB_FILEFUNC_SEEK_END: {
      // Where the file ends has to be asked of the real handle. Moving it does not disturb
      // minizip's position, as Read and Write seek before use.
      if (self->m_base.zseek64_file(self->m_base.opaque, stream, offset, origin) != 0) return -1;
      ZPOS64_T at = self->m_base.ztell64_file(self->m_base.opaque, stream);
      if (at == static_cast<ZPOS64_T>(-1)) return -1;
      self->m_position = at;
      return 0;
    }
    default:
      return -1;
  }
}

int CArchiveStream::Close(voidpf opaque, voidpf stream) {
  CArchiveStream* self = Self(opaque);
  return self->m_base.zclose_file(self->m_base.opaque, stream);
}

int CArchiveStream::TestError(voidpf opaque, voidpf stream) {
  CArchiveStream* self = Self(opaque);
  return self->m_base.zerror_file(self->m_base.opaque, stream);
}
