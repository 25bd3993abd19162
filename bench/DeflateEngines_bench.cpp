// Benchmarks of the deflate engines on each kind of theme content, one core: zlib at its default
// level and at level 0 (stored blocks), ISA-L at its fastest, libdeflate at level 6, the entry
// deflater's own choice, and the inflate engines of zlib, ISA-L and libdeflate. "ratio" is the
// deflated size over the input size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "package/EntryDeflater.h"
#include "platform/File.h"
#include "testing/ContentSamples.h"
#include "testing/TempFolder.h"

#if ZEL_FAST_DEFLATE
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#endif

namespace {

// Each benchmark takes one sample by its kind, allocates its buffers before the timing loop, and
// runs a whole deflate or inflate in every iteration. The inflate benchmarks first make their
// input with ZlibDeflate, so the three inflaters read the same raw deflate stream. Report ends
// each benchmark and sets throughput, ratio and label, always relative to the uncompressed size.
// The ISA-L and libdeflate benchmarks exist only when ZEL_FAST_DEFLATE is nonzero; the zlib and
// entry deflater ones are built either way.
constexpr size_t kSampleBytes = 4 * 1024 * 1024;

const std::string& Content(int64_t kind) {
  // The samples are built once, on the first call, and live until the process ends, so the
  // returned reference stays valid. Callers fetch it before their timing loop, which keeps the
  // generation out of the measured time. The index is not checked: kind must be 0 to 3.
  static const std::string kContents[] = {
      ContentSamples::Noise(kSampleBytes, 1), ContentSamples::Sound(kSampleBytes, 2),
      ContentSamples::Bitmap(kSampleBytes, 3), ContentSamples::Text(kSampleBytes, 4)};
  return kContents[kind];
}

void NameKind(benchmark::State& state) {
  // The order must match kContents in Content, since both arrays are indexed by the same benchmark
  // argument.
  static const char* kNames[] = {"noise (JPEG, PNG, MP3)", "sound (WAV)", "bitmap (BMP)", "text"};
  state.SetLabel(kNames[state.range(0)]);
}

// Inflate benchmarks pass the deflated size as output, so their ratio also reads deflated over
// plain: 1 MiB from 4 MiB gives 0.25. Bytes per second count the plain bytes in both directions,
// which makes the speeds comparable.
void Report(benchmark::State& state, size_t input, size_t output) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input));
  state.counters["ratio"] = static_cast<double>(output) / static_cast<double>(input);
  NameKind(state);
}

// zlib's Bytef is an unsigned char, hence the cast; callers also drop the const for next_in, which
// zlib only reads.
const Bytef* Bytes(const std::string& text) { return reinterpret_cast<const Bytef*>(text.data()); }

// Leaves out at its full bound and returns the number of bytes really made, so a caller that needs
// the stream itself must cut out down to that size.
size_t ZlibDeflate(const std::string& input, std::string& out) {
  z_stream stream{};
  // Negative window bits select raw deflate without the zlib header and trailer, the form a zip
  // entry holds.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // With room for the worst case, a single deflate call with Z_FINISH can complete the stream.
  // Later calls with the same input and string find the size already right and do not allocate
  // again.
  out.resize(deflateBound(&stream, input.size()));
  stream.next_in = const_cast<Bytef*>(Bytes(input));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  size_t made = stream.total_out;
  deflateEnd(&stream);
  return made;
}

// Stored blocks (zlib at level 0), what the entry deflater writes for data that does not shrink.
void BM_DeflateStored(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  // Stored blocks add headers, so the output is larger than the input: for 4,194,304 bytes the
  // buffer has 4,194 + 1,024 bytes to spare.
  std::string out(input.size() + input.size() / 1000 + 1024, '\0');
  size_t made = 0;
  for (auto _ : state) {
    z_stream stream{};
    deflateInit2(&stream, 0, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = const_cast<Bytef*>(Bytes(input));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
    made = stream.total_out;
    deflateEnd(&stream);
    // A zip entry carries the CRC-32 of its plain bytes, so its cost belongs in the time.
    // DoNotOptimize keeps the unused result from being dropped.
    benchmark::DoNotOptimize(crc32(0, Bytes(input), static_cast<uInt>(input.size())));
  }
  Report(state, input.size(), made);
}

void BM_DeflateZlib6(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  std::string out;
  size_t made = 0;
  for (auto _ : state) {
    made = ZlibDeflate(input, out);
    benchmark::DoNotOptimize(crc32(0, Bytes(input), static_cast<uInt>(input.size())));
  }
  Report(state, input.size(), made);
}

// The deflater as the archive writer uses it, reading the file and choosing its engine.
void BM_EntryDeflater(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  CTempFolder folder;
  std::string path = folder.WriteFile("content.bin", input);
  // One deflater serves all iterations, so its construction is not timed, while opening the file
  // is.
  CEntryDeflater deflater;
  size_t made = 0;
  for (auto _ : state) {
    // The sink adds up chunk sizes; without this reset the total would grow with each iteration
    // and spoil the ratio.
    made = 0;
    CFile file = CFile::OpenForRead(path);
    auto entry = deflater.Deflate(file, [](bool) { return true; }, [&](const unsigned char*, size_t size) {
      made += size;
      return true;
    });
    if (!entry) state.SkipWithError("the deflater failed");
  }
  Report(state, input.size(), made);
}

void BM_InflateZlib(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  std::string deflated;
  // The argument is evaluated first: ZlibDeflate grows the string to its bound, then the resize
  // trims it to the bytes made.
  deflated.resize(ZlibDeflate(input, deflated));
  std::string out(input.size(), '\0');
  for (auto _ : state) {
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = const_cast<Bytef*>(Bytes(deflated));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // The output has exactly the plain size, so one call must reach the end of the stream; any
    // other result marks the run as failed.
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&stream);
    benchmark::DoNotOptimize(crc32(0, Bytes(out), static_cast<uInt>(out.size())));
  }
  Report(state, input.size(), deflated.size());
}

#if ZEL_FAST_DEFLATE

void BM_DeflateIsal1(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  std::string out(input.size() + input.size() / 8 + 4096, '\0');
  // ISA-L needs a work buffer from the caller for levels above 0; it is allocated once and reused.
  std::string level(ISAL_DEF_LVL1_DEFAULT, '\0');
  size_t made = 0;
  for (auto _ : state) {
    isal_zstream stream;
    // The init must come before the settings below, because it resets level, level buffer and
    // end_of_stream. Its default format is raw deflate.
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = reinterpret_cast<uint8_t*>(level.data());
    stream.level_buf_size = static_cast<uint32_t>(level.size());
    // Marks this input as the last, so ISA-L closes the stream with a final block.
    stream.end_of_stream = 1;
    stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uint32_t>(input.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = static_cast<uint32_t>(out.size());
    if (isal_deflate(&stream) != COMP_OK) state.SkipWithError("isal_deflate failed");
    made = stream.total_out;
    benchmark::DoNotOptimize(libdeflate_crc32(0, input.data(), input.size()));
  }
  Report(state, input.size(), made);
}

void BM_DeflateLibdeflate6(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  // libdeflate compresses in one call and returns 0 when the output does not fit; the bound rules
  // that out.
  std::string out(libdeflate_deflate_compress_bound(compressor, input.size()), '\0');
  size_t made = 0;
  for (auto _ : state) {
    made =
        libdeflate_deflate_compress(compressor, input.data(), input.size(), out.data(), out.size());
    benchmark::DoNotOptimize(libdeflate_crc32(0, input.data(), input.size()));
  }
  libdeflate_free_compressor(compressor);
  Report(state, input.size(), made);
}

void BM_InflateLibdeflate(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  std::string deflated;
  deflated.resize(ZlibDeflate(input, deflated));
  std::string out(input.size(), '\0');
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    // With a null pointer for the actual size, libdeflate succeeds only if the stream fills the
    // output exactly, so a short result also fails.
    if (libdeflate_deflate_decompress(decompressor, deflated.data(), deflated.size(), out.data(),
                                      out.size(), nullptr) != LIBDEFLATE_SUCCESS) {
      state.SkipWithError("libdeflate failed");
    }
    benchmark::DoNotOptimize(libdeflate_crc32(0, out.data(), out.size()));
  }
  libdeflate_free_decompressor(decompressor);
  Report(state, input.size(), deflated.size());
}

// ISA-L's inflate, with the CRC-32 of the inflated bytes from ISA-L too.
void BM_InflateIsal(benchmark::State& state) {
  const std::string& input = Content(state.range(0));
  std::string deflated;
  deflated.resize(ZlibDeflate(input, deflated));
  std::string out(input.size(), '\0');
  for (auto _ : state) {
    inflate_state inflater;
    isal_inflate_init(&inflater);
    inflater.next_in = reinterpret_cast<uint8_t*>(deflated.data());
    inflater.avail_in = static_cast<uint32_t>(deflated.size());
    inflater.next_out = reinterpret_cast<uint8_t*>(out.data());
    inflater.avail_out = static_cast<uint32_t>(out.size());
    // ISA-L can return ISAL_DECOMP_OK before the stream is complete, so the block state is checked
    // as well.
    if (isal_inflate(&inflater) != ISAL_DECOMP_OK || inflater.block_state != ISAL_BLOCK_FINISH) {
      state.SkipWithError("isal_inflate failed");
    }
    benchmark::DoNotOptimize(
        crc32_gzip_refl(0, reinterpret_cast<const uint8_t*>(out.data()), out.size()));
  }
  Report(state, input.size(), deflated.size());
}

// DenseRange includes both ends, giving kinds 0, 1, 2 and 3; a new kind needs an entry in both
// arrays and a higher end here.
BENCHMARK(BM_DeflateIsal1)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateIsal)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateLibdeflate6)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateLibdeflate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

#endif

BENCHMARK(BM_DeflateZlib6)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateStored)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryDeflater)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
