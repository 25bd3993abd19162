// Inflates a deflated entry whole with libdeflate where the build has it.
#include "input/EntryInflater.h"

#include "input/ArchiveExtractor.h"
#include "input/ArchiveStream.h"

#if ZEL_FAST_DEFLATE
#include <libdeflate.h>
#endif

namespace {

constexpr uint32_t kDeflated = 8;
constexpr uint32_t kEncryptedFlag = 0x1;

}  // namespace

#if ZEL_FAST_DEFLATE

struct CEntryInflater::Engine {
  struct Free {
    void operator()(libdeflate_decompressor* decompressor) const {
      libdeflate_free_decompressor(decompressor);
    }
  };
  std::unique_ptr<libdeflate_decompressor, Free> decompressor{libdeflate_alloc_decompressor()};
  // Grown to the largest entry so far, never past the limit.
  std::unique_ptr<unsigned char[]> deflated;
  size_t deflatedRoom = 0;
  std::unique_ptr<unsigned char[]> inflated;
  size_t inflatedRoom = 0;

  static void Reserve(std::unique_ptr<unsigned char[]>& buffer, size_t& room, size_t size) {
    if (size <= room && buffer) return;
    buffer = std::make_unique_for_overwrite<unsigned char[]>(size == 0 ? 1 : size);
    room = size;
  }
};

#else

struct CEntryInflater::Engine {};

#endif

CEntryInflater::CEntryInflater(size_t wholeEntryBytes)
    : m_limit(wholeEntryBytes), m_engine(std::make_unique<Engine>()) {}

CEntryInflater::~CEntryInflater() = default;

bool CEntryInflater::Takes([[maybe_unused]] const ArchiveEntryInfo& info) const {
#if ZEL_FAST_DEFLATE
  return m_engine->decompressor && info.compressionMethod == kDeflated &&
         (info.flags & kEncryptedFlag) == 0 && info.compressedSize <= m_limit &&
         info.uncompressedSize <= m_limit;
#else
  return false;
#endif
}

std::optional<std::string_view> CEntryInflater::Inflate(
    [[maybe_unused]] unzFile archive, [[maybe_unused]] CArchiveStream& stream,
    [[maybe_unused]] const ArchiveEntryInfo& info) {
#if ZEL_FAST_DEFLATE
  if (!Takes(info)) return std::nullopt;
  Engine& engine = *m_engine;
  Engine::Reserve(engine.deflated, engine.deflatedRoom, info.compressedSize);
  Engine::Reserve(engine.inflated, engine.inflatedRoom, info.uncompressedSize);
  // Opened raw, minizip checks the entry's local header against its directory record and finds
  // where the deflated bytes begin; they are read from there in one piece, as they are stored
  // (minizip's own reading copies them a byte at a time and computes a CRC-32 of the deflated
  // bytes that nothing looks at).
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(archive, &method, &level, 1) != UNZ_OK) return std::nullopt;
  ZPOS64_T start = unzGetCurrentFileZStreamPos64(archive);
  bool read = start != 0 && stream.ReadAt(start, engine.deflated.get(), info.compressedSize);
  bool closed = unzCloseCurrentFile(archive) == UNZ_OK;
  if (!read || !closed) return std::nullopt;
  // Without a place for the size made, libdeflate fails unless exactly the declared size came
  // out: data that ends early or runs on past it is corrupt.
  if (libdeflate_deflate_decompress(engine.decompressor.get(), engine.deflated.get(),
                                    info.compressedSize, engine.inflated.get(),
                                    info.uncompressedSize, nullptr) != LIBDEFLATE_SUCCESS) {
    return std::nullopt;
  }
  if (libdeflate_crc32(0, engine.inflated.get(), info.uncompressedSize) != info.crc32) {
    return std::nullopt;
  }
  return std::string_view(reinterpret_cast<const char*>(engine.inflated.get()),
                          info.uncompressedSize);
#else
  return std::nullopt;
#endif
}
