// Deflates the bytes of one file for a zip entry: a raw deflate stream at the default level and
// the CRC-32 of the bytes, with the fastest engine the build has for the kind of data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CFile;

class CEntryDeflater {
 public:
  // Receives the deflated bytes in order; false stops the deflating.
  using Sink = std::function<bool(const unsigned char* bytes, size_t size)>;

  struct Limits {
    // Files up to this size are read whole, and those that compress are deflated in one call of
    // libdeflate; longer ones are streamed, so memory stays the same for any file size.
    size_t wholeFileBytes = 16 * 1024 * 1024;
    // The first bytes, deflated quickly, tell data that does not compress from data that does.
    // ISA-L takes about 70 instructions a byte on such data, so the sample is kept short.
    size_t sampleBytes = 16 * 1024;
  };

  // A build without the fast engines has only zlib.
  enum class Engine {
    Zlib,        // zlib at its default level, streamed: compressible files above the limit
    Isal,        // ISA-L at its fastest level, streamed: data that compresses a little
    Libdeflate,  // libdeflate at zlib's default level, in one call: compressible files up to it
    Stored,      // stored deflate blocks (zlib at level 0): data that does not shrink, in the
                 // form zlib's default level gives it too
  };

  struct Entry {
    uint32_t crc32 = 0;
    uint64_t size = 0;  // bytes read from the file
    Engine engine = Engine::Zlib;
    // A read failed: the stream holds the bytes read before it, and the file was not read whole.
    bool readFailed = false;
  };

  CEntryDeflater();
  explicit CEntryDeflater(Limits limits);
  ~CEntryDeflater();
  CEntryDeflater(const CEntryDeflater&) = delete;
  CEntryDeflater& operator=(const CEntryDeflater&) = delete;

  // Reads the file to its end and hands its deflated form to the sink, always a complete stream,
  // even after a read error; none when the sink refused bytes.
  std::optional<Entry> Deflate(CFile& file, const Sink& sink);

  // True when the build has the fast engines (ISA-L and libdeflate); else zlib does everything.
  static bool HasFastEngines();

 private:
  struct Engines;

  // The size of the bytes written as stored deflate blocks.
  static size_t StoredSize(size_t bytes);
  size_t ReadUpTo(CFile& file, size_t limit, bool& failed);
  Engine ChooseEngine(size_t held, bool whole);
  bool Stream(CFile& file, size_t held, bool whole, Entry& entry, const Sink& sink);
  bool DeflateWhole(size_t held, const Sink& sink);

  Limits m_limits;
  std::unique_ptr<Engines> m_engines;
  std::unique_ptr<unsigned char[]> m_input;  // wholeFileBytes + 1
};
