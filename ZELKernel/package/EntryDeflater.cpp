// Deflates the bytes of one file for a zip entry with the fastest engine the build has.
#include "package/EntryDeflater.h"

#include <zlib.h>

#include <algorithm>

#include "platform/File.h"

#if ZEL_FAST_DEFLATE
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#endif

namespace {

// Deflated output is handed on in pieces of this size, and files above the whole-file limit
// are read in pieces of it.
constexpr size_t kPieceBytes = 256 * 1024;

uint32_t Crc32(uint32_t crc, const unsigned char* bytes, size_t size) {
#if ZEL_FAST_DEFLATE
  return crc32_gzip_refl(crc, bytes, size);
#else
  return static_cast<uint32_t>(::crc32_z(crc, bytes, size));
#endif
}

// zlib's deflate as minizip sets it up: raw, a 32 KiB window, at the default level.
class CZlibStream {
 public:
  explicit CZlibStream(int level) : m_level(level) {}
  ~CZlibStream() {
    if (m_ready) deflateEnd(&m_stream);
  }
  CZlibStream(const CZlibStream&) = delete;
  CZlibStream& operator=(const CZlibStream&) = delete;

  bool Begin() {
    if (m_ready) return deflateReset(&m_stream) == Z_OK;
    m_stream = z_stream{};
    m_ready =
        deflateInit2(&m_stream, m_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    return m_ready;
  }

  bool Feed(const unsigned char* bytes, size_t size, bool last, unsigned char* out,
            const CEntryDeflater::Sink& sink) {
    m_stream.next_in = const_cast<unsigned char*>(bytes);
    m_stream.avail_in = static_cast<uInt>(size);
    for (;;) {
      m_stream.next_out = out;
      m_stream.avail_out = static_cast<uInt>(kPieceBytes);
      int status = deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) return false;
      size_t made = kPieceBytes - m_stream.avail_out;
      if (made > 0 && !sink(out, made)) return false;
      bool more = last ? status != Z_STREAM_END : m_stream.avail_out == 0;
      if (!more && m_stream.avail_in == 0) return true;
    }
  }

 private:
  int m_level;
  z_stream m_stream{};
  bool m_ready = false;
};

#if ZEL_FAST_DEFLATE

#if defined(_WIN64)
// The x64 calling convention of Windows leaves xmm6 to xmm15 to the caller, and ISA-L's level-1
// deflate, as its sources build for Windows, changes them without saving them: a value the
// caller keeps there across the call is lost. Each call of it is made here, with the registers
// put back as they were before it returns.
template <typename Call>
[[gnu::noinline]] int KeepingXmmRegisters(Call call, isal_zstream* stream) {
  alignas(16) unsigned char kept[10 * 16];
  asm volatile(
      "movdqa %%xmm6, 0(%0)\n\tmovdqa %%xmm7, 16(%0)\n\tmovdqa %%xmm8, 32(%0)\n\t"
      "movdqa %%xmm9, 48(%0)\n\tmovdqa %%xmm10, 64(%0)\n\tmovdqa %%xmm11, 80(%0)\n\t"
      "movdqa %%xmm12, 96(%0)\n\tmovdqa %%xmm13, 112(%0)\n\tmovdqa %%xmm14, 128(%0)\n\t"
      "movdqa %%xmm15, 144(%0)"
      :
      : "r"(kept)
      : "memory");
  int status = call(stream);
  asm volatile(
      "movdqa 0(%0), %%xmm6\n\tmovdqa 16(%0), %%xmm7\n\tmovdqa 32(%0), %%xmm8\n\t"
      "movdqa 48(%0), %%xmm9\n\tmovdqa 64(%0), %%xmm10\n\tmovdqa 80(%0), %%xmm11\n\t"
      "movdqa 96(%0), %%xmm12\n\tmovdqa 112(%0), %%xmm13\n\tmovdqa 128(%0), %%xmm14\n\t"
      "movdqa 144(%0), %%xmm15"
      :
      : "r"(kept)
      : "memory");
  return status;
}
int IsalDeflate(isal_zstream* stream) { return KeepingXmmRegisters(isal_deflate, stream); }
int IsalDeflateStateless(isal_zstream* stream) {
  return KeepingXmmRegisters(isal_deflate_stateless, stream);
}
#else
int IsalDeflate(isal_zstream* stream) { return isal_deflate(stream); }
int IsalDeflateStateless(isal_zstream* stream) { return isal_deflate_stateless(stream); }
#endif

// ISA-L's fastest level: as small as zlib on data that does not compress, many times faster.
class CIsalStream {
 public:
  CIsalStream() : m_levelBuffer(std::make_unique_for_overwrite<unsigned char[]>(kLevelBytes)) {}

  void Begin() {
    isal_deflate_init(&m_stream);
    m_stream.level = 1;
    m_stream.level_buf = m_levelBuffer.get();
    m_stream.level_buf_size = kLevelBytes;
    m_stream.flush = NO_FLUSH;
  }

  bool Feed(const unsigned char* bytes, size_t size, bool last, unsigned char* out,
            const CEntryDeflater::Sink& sink) {
    m_stream.next_in = const_cast<unsigned char*>(bytes);
    m_stream.avail_in = static_cast<uint32_t>(size);
    m_stream.end_of_stream = last ? 1 : 0;
    for (;;) {
      m_stream.next_out = out;
      m_stream.avail_out = static_cast<uint32_t>(kPieceBytes);
      if (IsalDeflate(&m_stream) != COMP_OK) return false;
      size_t made = kPieceBytes - m_stream.avail_out;
      if (made > 0 && !sink(out, made)) return false;
      bool more = last ? m_stream.internal_state.state != ZSTATE_END : m_stream.avail_out == 0;
      if (!more && m_stream.avail_in == 0) return true;
    }
  }

  // Deflates the bytes as one complete stream into out; the size made, or none when it does
  // not fit.
  std::optional<size_t> DeflateAll(const unsigned char* bytes, size_t size, unsigned char* out,
                                   size_t room) {
    isal_zstream probe{};
    isal_deflate_stateless_init(&probe);
    probe.level = 1;
    probe.level_buf = m_levelBuffer.get();
    probe.level_buf_size = kLevelBytes;
    probe.flush = NO_FLUSH;
    probe.end_of_stream = 1;
    probe.next_in = const_cast<unsigned char*>(bytes);
    probe.avail_in = static_cast<uint32_t>(size);
    probe.next_out = out;
    probe.avail_out = static_cast<uint32_t>(room);
    if (IsalDeflateStateless(&probe) != COMP_OK) return std::nullopt;
    return probe.total_out;
  }

 private:
  static constexpr uint32_t kLevelBytes = ISAL_DEF_LVL1_DEFAULT;
  isal_zstream m_stream{};
  std::unique_ptr<unsigned char[]> m_levelBuffer;
};

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

#endif

}  // namespace

struct CEntryDeflater::Engines {
  CZlibStream zlib{Z_DEFAULT_COMPRESSION};
  std::unique_ptr<unsigned char[]> piece =
      std::make_unique_for_overwrite<unsigned char[]>(kPieceBytes);
#if ZEL_FAST_DEFLATE
  CIsalStream isal;
  // The sample deflated as one stream: the whole entry when the sample is the whole file.
  std::unique_ptr<unsigned char[]> sample;
  size_t sampleRoom = 0;
  std::optional<size_t> sampleMade;
  // One compressor per level, made when first needed.
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressors[2];
  std::unique_ptr<unsigned char[]> whole;
  size_t wholeRoom = 0;
#endif
};

CEntryDeflater::CEntryDeflater() : CEntryDeflater(Limits{}) {}

CEntryDeflater::CEntryDeflater(Limits limits)
    : m_limits(limits),
      m_engines(std::make_unique<Engines>()),
      m_input(std::make_unique_for_overwrite<unsigned char[]>(limits.wholeFileBytes + 1)) {
  m_limits.sampleBytes =
      std::max<size_t>(1, std::min(m_limits.sampleBytes, m_limits.wholeFileBytes));
}

CEntryDeflater::~CEntryDeflater() = default;

bool CEntryDeflater::HasFastEngines() { return ZEL_FAST_DEFLATE != 0; }

std::optional<CEntryDeflater::Entry> CEntryDeflater::Deflate(CFile& file, const Begin& begin,
                                                             const Sink& sink) {
  Entry entry;
  size_t held = ReadUpTo(file, m_limits.wholeFileBytes + 1, entry.readFailed);
  bool whole = held <= m_limits.wholeFileBytes || entry.readFailed;
  entry.size = held;
  entry.crc32 = Crc32(0, m_input.get(), held);
  entry.engine = ChooseEngine(held, whole);
  // What is made whole before the first byte goes out is stored instead where it is larger.
  size_t made = 0;
  if (entry.engine == Engine::Libdeflate) {
    entry.level = ChooseLevel(held);
    made = DeflateWhole(held, entry.level);
    if (made == 0) return std::nullopt;
  }
  entry.stored = entry.engine == Engine::Stored || (entry.engine == Engine::Libdeflate && made > held);
#if ZEL_FAST_DEFLATE
  const Engines& engines = *m_engines;
  if (entry.engine == Engine::Isal && engines.sampleMade) entry.stored = *engines.sampleMade > held;
#endif
  if (!begin(entry.stored)) return std::nullopt;
  bool done = entry.stored ? Store(file, held, whole, entry, sink)
              : entry.engine == Engine::Libdeflate ? WholeMade(made, sink)
                                                   : Stream(file, held, whole, entry, sink);
  if (!done) return std::nullopt;
  return entry;
}

bool CEntryDeflater::Store(CFile& file, size_t held, bool whole, Entry& entry, const Sink& sink) {
  if (held > 0 && !sink(m_input.get(), held)) return false;
  if (whole) return true;
  for (;;) {
    long got = file.Read(m_input.get(), std::min(kPieceBytes, m_limits.wholeFileBytes + 1));
    entry.readFailed = got < 0;
    if (got <= 0) return true;
    size_t size = static_cast<size_t>(got);
    entry.crc32 = Crc32(entry.crc32, m_input.get(), size);
    entry.size += size;
    if (!sink(m_input.get(), size)) return false;
  }
}

size_t CEntryDeflater::ReadUpTo(CFile& file, size_t limit, bool& failed) {
  size_t held = 0;
  while (held < limit) {
    long got = file.Read(m_input.get() + held, limit - held);
    failed = got < 0;
    if (got <= 0) break;
    held += static_cast<size_t>(got);
  }
  return held;
}

// The fast engines deflate a sample at ISA-L's fastest level. When that saves next to nothing,
// zlib would save no more: ISA-L does the file many times faster, and data that ISA-L shrinks
// by less than one byte in 256 is stored as it is, which costs no more than a copy (zlib's
// default level would make it larger, storing it block by block with a header for each). Otherwise zlib's sizes are kept: libdeflate at the same
// level makes them (half a percent larger at most) in one call, and zlib streams what is too long
// to hold.
CEntryDeflater::Engine CEntryDeflater::ChooseEngine([[maybe_unused]] size_t held,
                                                    [[maybe_unused]] bool whole) {
#if ZEL_FAST_DEFLATE
  Engines& engines = *m_engines;
  size_t sample = std::min(held, m_limits.sampleBytes);
  if (!engines.sample) {
    engines.sampleRoom = m_limits.sampleBytes + m_limits.sampleBytes / 16 + 1024;
    engines.sample = std::make_unique_for_overwrite<unsigned char[]>(engines.sampleRoom);
  }
  engines.sampleMade =
      engines.isal.DeflateAll(m_input.get(), sample, engines.sample.get(), engines.sampleRoom);
  // Saving less than one byte in 20 is what JPEG, PNG, MP3 and video data do.
  bool compresses = engines.sampleMade && *engines.sampleMade * 20 < sample * 19;
  if (compresses) {
    engines.sampleMade.reset();
    return whole ? Engine::Libdeflate : Engine::Zlib;
  }
  // A sample that is the whole file is the entry already, unless stored blocks are smaller
  // (Deflate stores the bytes as they are where the sample came out larger than them).
  if (sample == held && engines.sampleMade && *engines.sampleMade <= StoredSize(held)) {
    return Engine::Isal;
  }
  bool shrinks = sample != held && engines.sampleMade && *engines.sampleMade * 256 < sample * 255;
  engines.sampleMade.reset();
  return shrinks ? Engine::Isal : Engine::Stored;
#else
  return Engine::Zlib;
#endif
}

size_t CEntryDeflater::StoredSize(size_t bytes) {
  constexpr size_t kStoredBlockBytes = 65535;
  constexpr size_t kStoredHeaderBytes = 5;
  size_t blocks = std::max<size_t>(1, (bytes + kStoredBlockBytes - 1) / kStoredBlockBytes);
  return bytes + blocks * kStoredHeaderBytes;
}

bool CEntryDeflater::Stream(CFile& file, size_t held, bool whole, Entry& entry, const Sink& sink) {
  Engines& engines = *m_engines;
  unsigned char* out = engines.piece.get();
  CZlibStream& zlib = engines.zlib;
  auto feed = [&](const unsigned char* bytes, size_t size, bool last) {
#if ZEL_FAST_DEFLATE
    if (entry.engine == Engine::Isal) return engines.isal.Feed(bytes, size, last, out, sink);
#endif
    return zlib.Feed(bytes, size, last, out, sink);
  };
#if ZEL_FAST_DEFLATE
  if (entry.engine == Engine::Isal) {
    if (engines.sampleMade) return sink(engines.sample.get(), *engines.sampleMade);
    engines.isal.Begin();
  } else if (!zlib.Begin()) {
    return false;
  }
#else
  if (!zlib.Begin()) return false;
#endif
  if (!feed(m_input.get(), held, whole)) return false;
  if (whole) return true;
  for (;;) {
    long got = file.Read(m_input.get(), std::min(kPieceBytes, m_limits.wholeFileBytes + 1));
    entry.readFailed = got < 0;
    size_t size = got > 0 ? static_cast<size_t>(got) : 0;
    entry.crc32 = Crc32(entry.crc32, m_input.get(), size);
    entry.size += size;
    if (!feed(m_input.get(), size, size == 0)) return false;
    if (size == 0) return true;
  }
}

// On data such as bitmaps libdeflate's faster level is smaller than zlib's default level and a
// third faster than libdeflate's own default; on data such as sound it is a few percent larger.
// The sample tells which: the faster level is taken when it deflates the sample to no more bytes
// than zlib's default level does, so the entry keeps zlib's size.
int CEntryDeflater::ChooseLevel([[maybe_unused]] size_t held) {
#if ZEL_FAST_DEFLATE
  if (held < m_limits.levelChoiceBytes) return kDefaultLevel;
  Engines& engines = *m_engines;
  size_t sample = std::min(held, m_limits.sampleBytes);
  libdeflate_compressor* faster = Compressor(kFasterLevel);
  if (faster == nullptr || !engines.sample) return kDefaultLevel;
  size_t fasterMade = libdeflate_deflate_compress(faster, m_input.get(), sample,
                                                  engines.sample.get(), engines.sampleRoom);
  std::optional<size_t> zlibMade = ZlibSampleSize(sample);
  bool asSmall = fasterMade > 0 && zlibMade && fasterMade <= *zlibMade;
  return asSmall ? kFasterLevel : kDefaultLevel;
#else
  return kDefaultLevel;
#endif
}

#if ZEL_FAST_DEFLATE
libdeflate_compressor* CEntryDeflater::Compressor(int level) {
  Engines& engines = *m_engines;
  auto& compressor = engines.compressors[level == kFasterLevel ? 1 : 0];
  if (!compressor) compressor.reset(libdeflate_alloc_compressor(level));
  return compressor.get();
}

// zlib's default level on the sample, into the piece buffer, which the sample always fits.
std::optional<size_t> CEntryDeflater::ZlibSampleSize(size_t sample) {
  Engines& engines = *m_engines;
  if (!engines.zlib.Begin()) return std::nullopt;
  size_t made = 0;
  bool done = engines.zlib.Feed(m_input.get(), sample, /*last=*/true, engines.piece.get(),
                                [&made](const unsigned char*, size_t size) {
                                  made += size;
                                  return true;
                                });
  if (!done) return std::nullopt;
  return made;
}
#endif

size_t CEntryDeflater::DeflateWhole([[maybe_unused]] size_t held, [[maybe_unused]] int level) {
#if ZEL_FAST_DEFLATE
  Engines& engines = *m_engines;
  libdeflate_compressor* compressor = Compressor(level);
  if (compressor == nullptr) return 0;
  if (!engines.whole) {
    engines.wholeRoom = libdeflate_deflate_compress_bound(compressor, m_limits.wholeFileBytes);
    engines.whole = std::make_unique_for_overwrite<unsigned char[]>(engines.wholeRoom);
  }
  return libdeflate_deflate_compress(compressor, m_input.get(), held, engines.whole.get(),
                                     engines.wholeRoom);
#else
  return 0;
#endif
}

bool CEntryDeflater::WholeMade([[maybe_unused]] size_t made, [[maybe_unused]] const Sink& sink) {
#if ZEL_FAST_DEFLATE
  return sink(m_engines->whole.get(), made);
#else
  return false;
#endif
}
