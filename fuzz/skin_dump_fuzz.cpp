// Fuzzes the skin reader behind "themec.exe --dump": any bytes give a message or a skin, a
// read skin is exactly what its index encodes, its JSON view parses, and the command itself
// succeeds exactly when the reader takes the file.
//
// Each input is read twice: as it is, where the digests turn almost everything away, and with
// every digest made to match, so that the reader's checks of the structure are reached too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "platform/Sha256.h"
#include "SkinFormat.h"
#include "SkinJson.h"
#include "SkinReader.h"
#include "SkinWriter.h"
#include "Themec.h"

namespace {

constexpr size_t kIndexDigestInFooter = 16;

const CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("skin-dump");
  return scratch;
}

// Standard output and error of the command, thrown away.
std::FILE* Discard() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  FuzzCheck(sink != nullptr, "cannot open /dev/null");
  return sink;
}

uint64_t LittleEndian(std::string_view bytes, size_t at, size_t count) {
  uint64_t value = 0;
  for (size_t i = count; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct IndexPlace {
  uint64_t offset = 0;
  uint64_t size = 0;
};

// Where the footer says the index is, when that lies inside the file.
bool FindIndex(std::string_view bytes, IndexPlace& index) {
  if (bytes.size() < SkinFormat::kHeaderSize + SkinFormat::kFooterSize) return false;
  size_t footer = bytes.size() - SkinFormat::kFooterSize;
  index.offset = LittleEndian(bytes, footer, 8);
  index.size = LittleEndian(bytes, footer + 8, 8);
  return index.offset <= footer && index.size <= footer - index.offset;
}

void PutDigest(std::string& bytes, size_t at, std::string_view covered) {
  auto digest = CSha256::Of(covered);
  FuzzCheck(digest.has_value(), "cannot compute a digest");
  std::memcpy(&bytes[at], digest->data(), digest->size());
}

// Writes the digest of every image the index lists, then that of the index, over the stored ones.
bool RepairDigests(std::string& bytes) {
  IndexPlace index;
  if (!FindIndex(bytes, index)) return false;
  uint64_t at = index.offset;
  const uint64_t end = index.offset + index.size;
  auto fits = [&](uint64_t count) { return count <= end - at; };
  if (!fits(4)) return false;
  uint64_t images = LittleEndian(bytes, at, 4);
  at += 4;
  for (uint64_t i = 0; i < images && fits(4); ++i) {
    uint64_t pathLength = LittleEndian(bytes, at, 4);
    at += 4;
    if (!fits(pathLength) || !fits(pathLength + 16 + SkinFormat::kDigestSize)) break;
    at += pathLength;
    uint64_t offset = LittleEndian(bytes, at, 8);
    uint64_t size = LittleEndian(bytes, at + 8, 8);
    at += 16;
    if (offset <= index.offset && size <= index.offset - offset) {
      PutDigest(bytes, at, std::string_view(bytes).substr(offset, size));
    }
    at += SkinFormat::kDigestSize;
  }
  PutDigest(bytes, bytes.size() - SkinFormat::kFooterSize + kIndexDigestInFooter,
            std::string_view(bytes).substr(index.offset, index.size));
  return true;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void CheckJson(const CSkin& skin) {
  size_t fields = 0;
  bool ascii = true;
  skin.ForEachField([&](const std::string& path, const CSkin::Node& node) {
    ++fields;
    ascii = ascii && IsAscii(path);
    FuzzCheck(skin.Find(path) == &node, "a field is found under its dotted path");
  });
  nlohmann::json parsed = nlohmann::json::parse(CSkinJson::Dump(skin), nullptr, false);
  FuzzCheck(!parsed.is_discarded() && parsed.contains("fields"), "the dump is JSON");
  // Names that are not UTF-8 are shown with U+FFFD, so two of them may show alike.
  size_t shown = parsed["fields"].size();
  FuzzCheck(ascii ? shown == fields : shown <= fields, "the dump shows every field once");
}

// The command itself on the bytes as a file: it succeeds exactly when the reader takes them.
void CheckDumpCommand(std::string_view bytes, bool readable) {
  FuzzCheck(Scratch().WriteFile("skin.bar", bytes), "cannot write the skin file");
  CThemec program(Discard(), Discard());
  int exitCode = program.Run({"--dump", Scratch() / "skin.bar"});
  FuzzCheck(exitCode == (readable ? CThemec::kSucceeded : CThemec::kFailed),
            "--dump fails exactly when the skin cannot be read");
}

bool ReadAndCheck(std::string_view bytes) {
  CSkin skin;
  std::string error;
  if (!ReadSkin(bytes, skin, error)) {
    FuzzCheck(!error.empty(), "a refused skin has a message");
    FuzzCheck(skin.root.children.empty() && skin.images.empty(), "a refused skin leaves no tree");
    return false;
  }
  IndexPlace index;
  FuzzCheck(FindIndex(bytes, index), "a read skin has its index inside the file");
  // The reader takes exactly one encoding of a tree: the one the writer makes.
  FuzzCheck(CSkinWriter::EncodeIndex(skin) == bytes.substr(index.offset, index.size),
            "a read skin encodes back to its index");
  CheckJson(skin);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckDumpCommand(bytes, ReadAndCheck(bytes));
  if (RepairDigests(bytes)) CheckDumpCommand(bytes, ReadAndCheck(bytes));
  return 0;
}
