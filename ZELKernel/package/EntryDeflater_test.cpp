// Tests of the entry deflater: every kind of data inflates back to its bytes through zlib, with
// the right CRC-32 and size, at zlib's sizes; the engine fits the data; failures are reported.
#include "package/EntryDeflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#if ZEL_FAST_DEFLATE
#include <libdeflate.h>
#endif

#include "package/EntryDeflater_test.h"
#include "platform/File.h"
#include "testing/ContentSamples.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

using Engine = CEntryDeflater::Engine;

using ContentSamples::Noise;
using ContentSamples::Sound;
using ContentSamples::Text;

size_t ZlibSize(const std::string& bytes) {
  return RawDeflated(bytes, Z_DEFAULT_COMPRESSION).size();
}

// libdeflate's size of the bytes at the level, in one call.
size_t LibdeflateSize([[maybe_unused]] const std::string& bytes, [[maybe_unused]] int level) {
#if ZEL_FAST_DEFLATE
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  if (compressor == nullptr) return 0;
  std::string out(libdeflate_deflate_compress_bound(compressor, bytes.size()), '\0');
  size_t made =
      libdeflate_deflate_compress(compressor, bytes.data(), bytes.size(), out.data(), out.size());
  libdeflate_free_compressor(compressor);
  return made;
#else
  return 0;
#endif
}

uint32_t ZlibCrc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

struct Case {
  const char* name;
  std::string bytes;
  Engine fastEngine;  // the engine of a build with the fast engines
  bool sizeOfZlib;    // deflated at most 1 % larger than at zlib's default level
  bool stored = false;  // stored as it is by a build with the fast engines: deflate makes it larger
};

}  // namespace

TEST(EntryDeflater, EveryKindOfDataInflatesBackWithItsCrcAndSize) {
  const Case cases[] = {
      {"empty", "", Engine::Isal, false, true},
      {"one byte", "x", Engine::Isal, false, true},
      {"text held whole", Text(150 * 1000, 1), Engine::Libdeflate, true},
      {"sound held whole", Sound(150 * 1000, 2), Engine::Libdeflate, true},
      {"text streamed", Text(500 * 1000, 3), Engine::Zlib, true},
      {"noise shorter than the sample", Noise(5000, 4), Engine::Isal, true, true},
      {"noise held whole", Noise(150 * 1000, 5), Engine::Stored, true, true},
      {"noise streamed", Noise(700 * 1000 + 3, 6), Engine::Stored, true, true},
      {"noise, then text", Noise(10 * 1024, 7) + Text(100 * 1000, 8), Engine::Stored, false, true},
      {"text, then noise", Text(10 * 1024, 9) + Noise(400 * 1000, 10), Engine::Zlib, true},
  };
  CTempFolder folder;
  // One deflater for all cases, as one archive uses one for all its entries.
  CEntryDeflater deflater(kSmallLimits);
  for (const Case& c : cases) {
    Deflated deflated = DeflateFile(deflater, folder.WriteFile("input", c.bytes));
    ASSERT_TRUE(deflated.entry) << c.name;
    bool ended = false;
    EXPECT_TRUE(Restored(deflated, ended) == c.bytes) << c.name;
    EXPECT_TRUE(ended) << c.name;
    EXPECT_EQ(deflated.entry->crc32, ZlibCrc(c.bytes)) << c.name;
    EXPECT_EQ(deflated.entry->size, c.bytes.size()) << c.name;
    Engine expected = CEntryDeflater::HasFastEngines() ? c.fastEngine : Engine::Zlib;
    EXPECT_EQ(deflated.entry->engine, expected) << c.name;
    EXPECT_FALSE(deflated.entry->readFailed) << c.name;
    EXPECT_EQ(deflated.begins, 1) << c.name;
    EXPECT_TRUE(deflated.begunFirst) << c.name;
    bool stored = CEntryDeflater::HasFastEngines() && c.stored;
    EXPECT_EQ(deflated.stored, stored) << c.name;
    EXPECT_EQ(deflated.entry->stored, stored) << c.name;
    if (stored) {
      EXPECT_EQ(deflated.bytes, c.bytes) << c.name;
      if (c.sizeOfZlib) {
        EXPECT_GT(ZlibSize(c.bytes), c.bytes.size()) << c.name << ": zlib makes it larger";
      }
    } else if (CEntryDeflater::HasFastEngines() && c.bytes.size() <= kSmallLimits.wholeFileBytes) {
      EXPECT_LE(deflated.bytes.size(), c.bytes.size()) << c.name << ": held whole, no larger";
    }
    if (c.sizeOfZlib) {
      EXPECT_LE(deflated.bytes.size(), ZlibSize(c.bytes) * 101 / 100 + 8) << c.name;
    }
  }
}

TEST(EntryDeflater, DefaultLimitsDeflateABigFileWhole) {
  CTempFolder folder;
  std::string bytes = Sound(3 * 1024 * 1024, 11);
  CEntryDeflater deflater;
  Deflated deflated = DeflateFile(deflater, folder.WriteFile("input", bytes));
  ASSERT_TRUE(deflated.entry);
  bool ended = false;
  EXPECT_TRUE(Restored(deflated, ended) == bytes);
  EXPECT_TRUE(ended);
  EXPECT_EQ(deflated.entry->crc32, ZlibCrc(bytes));
  EXPECT_EQ(deflated.entry->engine,
            CEntryDeflater::HasFastEngines() ? Engine::Libdeflate : Engine::Zlib);
}

TEST(EntryDeflater, ARefusingSinkOrBeginningFails) {
  CTempFolder folder;
  CEntryDeflater deflater(kSmallLimits);
  const std::pair<const char*, std::string> inputs[] = {
      {"text held whole", Text(100 * 1000, 12)},
      {"text streamed", Text(300 * 1000, 13)},
      {"noise", Noise(300 * 1000, 14)},
      {"noise shorter than the sample", Noise(100, 15)},
  };
  for (const auto& [name, bytes] : inputs) {
    CFile file = CFile::OpenForRead(folder.WriteFile("input", bytes));
    ASSERT_TRUE(file.IsOpen());
    auto yes = [](bool) { return true; };
    EXPECT_FALSE(deflater.Deflate(file, yes, [](const unsigned char*, size_t) { return false; }))
        << name;
    CFile again = CFile::OpenForRead(folder / "input");
    bool sinkCalled = false;
    auto no = [](bool) { return false; };
    EXPECT_FALSE(deflater.Deflate(again, no, [&](const unsigned char*, size_t) {
      sinkCalled = true;
      return true;
    })) << name;
    EXPECT_FALSE(sinkCalled) << name << ": nothing follows a refused beginning";
  }
  // The deflater is still sound after the failures.
  std::string text = Text(50 * 1000, 16);
  Deflated deflated = DeflateFile(deflater, folder.WriteFile("input", text));
  ASSERT_TRUE(deflated.entry);
  bool ended = false;
  EXPECT_TRUE(Restored(deflated, ended) == text);
}

// Past the sample, data that ISA-L shrinks by a few percent is deflated by it, and data that
// it does not shrink is written as stored blocks, no larger than zlib's default level makes it.
TEST(EntryDeflater, DataThatShrinksALittleIsDeflatedAndDataThatDoesNotIsStored) {
  std::string skewed = Noise(400 * 1000, 17);
  // A zero in every 16th byte: no repeats to find, but a byte value that is more frequent than
  // the others, which Huffman codes save a few percent on.
  for (size_t at = 0; at < skewed.size(); at += 16) skewed[at] = '\0';
  const Case cases[] = {
      {"noise", Noise(400 * 1000, 18), Engine::Stored, true},
      {"noise with every 16th byte zero", skewed, Engine::Isal, true},
  };
  CTempFolder folder;
  CEntryDeflater deflater;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deflated deflated = DeflateFile(deflater, folder.WriteFile("input", c.bytes));
    ASSERT_TRUE(deflated.entry);
    bool ended = false;
    EXPECT_TRUE(Restored(deflated, ended) == c.bytes);
    EXPECT_TRUE(ended);
    EXPECT_EQ(deflated.entry->crc32, ZlibCrc(c.bytes));
    EXPECT_EQ(deflated.entry->engine,
              CEntryDeflater::HasFastEngines() ? c.fastEngine : Engine::Zlib);
    EXPECT_LE(deflated.bytes.size(), ZlibSize(c.bytes) * 101 / 100 + 8);
    if (deflated.entry->engine == Engine::Isal) {
      EXPECT_LT(deflated.bytes.size(), c.bytes.size() * 99 / 100) << "it shrinks";
    }
  }
}

// A big compressible file gets libdeflate's faster level only where that keeps it no larger than
// zlib's default level makes it; below the size of the choice it keeps the default level.
TEST(EntryDeflater, TheFasterLevelIsTakenOnlyWhereItIsAsSmallAsZlib) {
  if (!CEntryDeflater::HasFastEngines()) GTEST_SKIP() << "zlib alone has one level";
  constexpr int kFaster = CEntryDeflater::kFasterLevel;
  constexpr int kDefault = CEntryDeflater::kDefaultLevel;
  struct LevelCase {
    const char* name;
    std::string bytes;
    int level;
  };
  const LevelCase cases[] = {
      {"bitmap", ContentSamples::Bitmap(2 * 1024 * 1024, 19), kFaster},
      {"sound", Sound(2 * 1024 * 1024, 20), kDefault},
      {"text", Text(2 * 1024 * 1024, 21), kDefault},
      {"bitmap below the size of the choice", ContentSamples::Bitmap(900 * 1024, 22), kDefault},
  };
  CTempFolder folder;
  CEntryDeflater deflater;
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deflated deflated = DeflateFile(deflater, folder.WriteFile("input", c.bytes));
    ASSERT_TRUE(deflated.entry);
    EXPECT_EQ(deflated.entry->engine, Engine::Libdeflate);
    bool ended = false;
    EXPECT_TRUE(Restored(deflated, ended) == c.bytes);
    EXPECT_TRUE(ended);
    EXPECT_EQ(deflated.entry->crc32, ZlibCrc(c.bytes));
    EXPECT_LE(deflated.bytes.size(), ZlibSize(c.bytes) * 101 / 100);
    EXPECT_EQ(deflated.entry->level, c.level);
    if (c.level == kFaster) {
      EXPECT_LE(deflated.bytes.size(), ZlibSize(c.bytes)) << "the faster level is as small";
    } else if (c.bytes.size() >= CEntryDeflater::Limits{}.levelChoiceBytes) {
      EXPECT_GT(LibdeflateSize(c.bytes, kFaster), ZlibSize(c.bytes))
          << "the faster level would be larger";
    }
  }
}
