// Deflates the bytes of one file for a zip entry: a raw deflate stream no larger than zlib's
// default level makes and the CRC-32 of the bytes, with the fastest engine the build has for the
// kind of data; or, where deflating makes the bytes larger, the bytes as they are, for an entry
// that stores them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CFile;
struct libdeflate_compressor;

class CEntryDeflater {
 public:
  // Receives the deflated bytes in order; false stops the deflating.
  using Sink = std::function<bool(const unsigned char* bytes, size_t size)>;
  // Told once, before the first byte reaches the sink, whether the entry stores the bytes as they
  // are (true) or holds their deflate stream (false); false stops the deflating.
  using Begin = std::function<bool(bool stored)>;

  struct Limits {
    // Files up to this size are read whole, and those that compress are deflated in one call of
    // libdeflate; longer ones are streamed, so memory stays the same for any file size.
    size_t wholeFileBytes = 16 * 1024 * 1024;
    // The first bytes, deflated quickly, tell data that does not compress from data that does.
    // ISA-L takes about 70 instructions a byte on such data, so the sample is kept short.
    size_t sampleBytes = 16 * 1024;
    // Compressible files held whole from this size on have libdeflate's level chosen for them:
    // the faster level when it makes the sample no larger than zlib's default level does. Below
    // it the choice would cost more than it can save.
    size_t levelChoiceBytes = 1024 * 1024;
  };

  // libdeflate's levels: zlib's default, and the faster one that is as small on data such as
  // pictures and larger on data such as sound.
  static constexpr int kDefaultLevel = 6;
  static constexpr int kFasterLevel = 4;

  // A build without the fast engines has only zlib.
  enum class Engine {
    Zlib,        // zlib at its default level, streamed: compressible files above the limit
    Isal,        // ISA-L at its fastest level, streamed: data that compresses a little
    Libdeflate,  // libdeflate at zlib's default level, in one call: compressible files up to it
    Stored,      // the bytes as they are: data that deflating makes larger
  };

  struct Entry {
    uint32_t crc32 = 0;
    uint64_t size = 0;  // bytes read from the file
    Engine engine = Engine::Zlib;
    // libdeflate's level for its entries; zlib's default level for the others.
    int level = kDefaultLevel;
    // The entry stores the bytes as they are: every file the Stored engine takes, and a file
    // held whole whose deflate stream came out larger than the file.
    bool stored = false;
    // A read failed: the stream holds the bytes read before it, and the file was not read whole.
    bool readFailed = false;
  };

  CEntryDeflater();
  explicit CEntryDeflater(Limits limits);
  ~CEntryDeflater();
  CEntryDeflater(const CEntryDeflater&) = delete;
  CEntryDeflater& operator=(const CEntryDeflater&) = delete;

  // Reads the file to its end and hands its deflated form to the sink, always a complete stream,
  // even after a read error (or, for a stored entry, the bytes read); none when begin or the sink
  // refused. The bytes of a build without the fast engines are always deflated.
  std::optional<Entry> Deflate(CFile& file, const Begin& begin, const Sink& sink);

  // True when the build has the fast engines (ISA-L and libdeflate); else zlib does everything.
  static bool HasFastEngines();

 private:
  struct Engines;

  // The size of the bytes written as stored deflate blocks.
  static size_t StoredSize(size_t bytes);
  size_t ReadUpTo(CFile& file, size_t limit, bool& failed);
  Engine ChooseEngine(size_t held, bool whole);
  bool Stream(CFile& file, size_t held, bool whole, Entry& entry, const Sink& sink);
  bool Store(CFile& file, size_t held, bool whole, Entry& entry, const Sink& sink);
  int ChooseLevel(size_t held);
  // The builds with the fast engines only:
  libdeflate_compressor* Compressor(int level);  // none when it cannot be made
  std::optional<size_t> ZlibSampleSize(size_t sample);
  // The size of the deflate stream of the held bytes, made into the whole buffer; 0 on failure.
  size_t DeflateWhole(size_t held, int level);
  // Hands the stream DeflateWhole made to the sink.
  bool WholeMade(size_t made, const Sink& sink);

  Limits m_limits;
  std::unique_ptr<Engines> m_engines;
  std::unique_ptr<unsigned char[]> m_input;  // wholeFileBytes + 1
};
