// The skin file reader. Layout and field meanings are described in docs/skin-format.md.
// The structure is read before the digests are checked, so damaged input exercises the parser.
#include "SkinReader.h"

#include <cstring>

#include "platform/Sha256.h"
#include "SkinFormat.h"

namespace {

// Decodes a skin from a byte string with one forward cursor, m_position, that may not pass m_end.
// ReadFrame checks header and footer and sets both to the bounds of the index; ReadImages and then
// ReadTable consume it, in that order because image fields are checked against the finished image
// list; CheckDigests runs last, on ranges already proven to fit. A failing step leaves its message
// in m_error and returns false, which stops the chain. Numbers are stored low byte first, so 01 80
// 00 00 reads as 0x8001 on any host.
uint64_t LittleEndian(std::string_view bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[i]);
  return value;
}

// A digest that could not be computed counts as a mismatch, so a hashing failure refuses the file.
bool SameDigest(const std::optional<CSha256::Digest>& computed, const CSha256::Digest& stored) {
  return computed && *computed == stored;
}

// The caller must pass at least digest.size() bytes; both callers cut exactly kDigestSize.
void CopyDigest(std::string_view bytes, CSha256::Digest& digest) {
  std::memcpy(digest.data(), bytes.data(), digest.size());
}

// The root has the empty path, so its fields get no leading dot: "" and "top" give "top", "A.B"
// and "flag" give "A.B.flag".
std::string Join(const std::string& path, std::string_view name) {
  std::string joined = path;
  if (!joined.empty()) joined += '.';
  joined += name;
  return joined;
}

}  // namespace

bool ReadSkin(std::string_view bytes, CSkin& skin, std::string& error) {
  CSkinReader reader(bytes);
  return reader.Read(skin, error);
}

bool CSkinReader::Read(CSkin& skin, std::string& error) {
  // Starts from an empty skin, because the readers below append to what is there and compare with
  // the last entry.
  skin = CSkin();
  uint64_t indexOffset = 0;
  uint64_t indexSize = 0;
  bool read = ReadFrame(indexOffset, indexSize) && ReadImages(skin, indexOffset) &&
              ReadTable(skin.root, skin, std::string(), 0);
  // The tree ends where its counts say, so bytes left before m_end belong to nothing and are
  // refused.
  if (read && m_position != m_end) read = Damaged("bytes follow the tree in the index");
  read = read && CheckDigests(skin, indexOffset, indexSize);
  if (!read) {
    error = m_error;
    // Drops the partly read tree: after a failure the caller has an empty skin and the message.
    skin = CSkin();
  }
  return read;
}

// Header and footer: where the index lies. Afterwards reads are confined to the index.
bool CSkinReader::ReadFrame(uint64_t& indexOffset, uint64_t& indexSize) {
  using namespace SkinFormat;
  // Must come first: the fixed substr positions below and the subtractions of kFooterSize rely on
  // this minimum size.
  if (m_bytes.size() < kHeaderSize + kFooterSize) {
    m_error = "too short to be a skin (" + std::to_string(m_bytes.size()) + " bytes)";
    return false;
  }
  if (m_bytes.substr(0, kMagic.size()) != kMagic) {
    m_error = "not a skin file (no skin magic at the start)";
    return false;
  }
  uint64_t version = LittleEndian(m_bytes.substr(8, 4));
  if (version != kVersion) {
    m_error = "skin format version " + std::to_string(version) + " is not supported (only " +
              std::to_string(kVersion) + ")";
    return false;
  }
  if (LittleEndian(m_bytes.substr(12, 4)) != 0) return Damaged("unknown flags in the header");

  std::string_view footer = m_bytes.substr(m_bytes.size() - kFooterSize);
  // The end marker follows 8 bytes of index offset, 8 of index size and 32 of digest, hence
  // position 48.
  if (footer.substr(48, kEndMagic.size()) != kEndMagic) {
    m_error = "truncated or damaged: the end marker is missing";
    return false;
  }
  indexOffset = LittleEndian(footer.substr(0, 8));
  indexSize = LittleEndian(footer.substr(8, 8));
  uint64_t indexSpace = m_bytes.size() - kFooterSize;
  // The offset is compared with indexSpace before the subtraction, which would otherwise wrap. The
  // index must end exactly where the footer starts.
  if (indexOffset < kHeaderSize || indexOffset > indexSpace ||
      indexSize != indexSpace - indexOffset) {
    return Damaged("the index offset or size does not fit the file");
  }
  m_position = static_cast<size_t>(indexOffset);
  m_end = static_cast<size_t>(indexSpace);
  return true;
}

bool CSkinReader::ReadImages(CSkin& skin, uint64_t indexOffset) {
  uint32_t count = 0;
  if (!TakeU32(count)) return false;
  uint64_t expected = SkinFormat::kHeaderSize;  // images lie back to back after the header
  // The count comes from the file, so nothing is reserved for it; a huge count simply runs out of
  // bytes in TakeU32 or a later read.
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view path;
    std::string_view digest;
    CSkin::Image image;
    if (!TakeText(path) || !TakeU64(image.offset) || !TakeU64(image.size)) return false;
    if (!TakeBytes(SkinFormat::kDigestSize, digest)) return false;
    if (path.empty()) return Damaged("an image has an empty path");
    // Strict order also rules out duplicates, as an equal path fails too.
    if (!skin.images.empty() && path <= skin.images.back().path) {
      return Damaged("the image paths are not in strictly ascending order");
    }
    // expected never passes indexOffset, so the subtraction cannot wrap. With the index at 19, an
    // image of 3 bytes at 16 just fits; with the index at 18 it is refused, as 3 > 2.
    if (image.offset != expected || image.size > indexOffset - expected) {
      return Damaged("image \"" + std::string(path) + "\" lies outside the image data");
    }
    expected += image.size;
    image.path = std::string(path);
    CopyDigest(digest, image.sha256);
    skin.images.push_back(std::move(image));
  }
  if (expected != indexOffset) return Damaged("the images do not fill the space before the index");
  return true;
}

// Recurses through ReadValue for nested tables. The path serves the messages, and depth is 0 for
// the root.
bool CSkinReader::ReadTable(CSkin::Node& table, const CSkin& skin, const std::string& path,
                            int depth) {
  table.kind = CSkin::Kind::Table;
  uint32_t count = 0;
  if (!TakeU32(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view name;
    if (!TakeText(name)) return false;
    if (name.empty())
      return Damaged("a field of " + (path.empty() ? "the root" : path) + " has no name");
    // A dot inside a name would make paths ambiguous: a field "a.b" would look like "b" in table
    // "a".
    if (name.find('.') != std::string_view::npos) return Damaged("a field name holds a dot");
    if (!table.children.empty() && name <= table.children.back().name) {
      return Damaged("the fields of " + (path.empty() ? "the root" : path) +
                     " are not in strictly ascending order");
    }
    CSkin::Entry entry;
    entry.name = std::string(name);
    if (!ReadValue(entry.node, skin, Join(path, name), depth)) return false;
    table.children.push_back(std::move(entry));
  }
  return true;
}

bool CSkinReader::ReadValue(CSkin::Node& node, const CSkin& skin, const std::string& path,
                            int depth) {
  uint8_t kind = 0;
  if (!TakeU8(kind)) return false;
  // Any byte may arrive here. One that matches no enumerator matches no case either and reaches
  // the message after the switch.
  node.kind = static_cast<CSkin::Kind>(kind);
  switch (node.kind) {
    case CSkin::Kind::Table:
      // Bounds the recursion, and so the stack, whatever the file claims: kMaxDepth tables may
      // nest below the root, one more is refused.
      if (depth + 1 > SkinFormat::kMaxDepth) return Damaged("tables nested too deep at " + path);
      return ReadTable(node, skin, path, depth + 1);
    case CSkin::Kind::Image:
      if (!TakeU32(node.image)) return false;
      // Indexes count from 0, so one equal to the list size is already out of range.
      if (node.image >= skin.images.size()) return Damaged("field " + path + " names no image");
      node.text = skin.images[node.image].path;
      return true;
    case CSkin::Kind::Rgb: {
      std::string_view rgb;
      if (!TakeBytes(3, rgb)) return false;
      std::memcpy(node.rgb.data(), rgb.data(), 3);
      return true;
    }
    case CSkin::Kind::None: return true;
    case CSkin::Kind::Int: {
      uint64_t value = 0;
      if (!TakeU64(value)) return false;
      // Reads the 64 bits as two's complement: FFFFFFFFFFFFFFFB becomes -5.
      node.integer = static_cast<int64_t>(value);
      return true;
    }
    case CSkin::Kind::String: {
      std::string_view text;
      if (!TakeText(text)) return false;
      node.text = std::string(text);
      return true;
    }
    case CSkin::Kind::Bool: {
      uint8_t value = 0;
      if (!TakeU8(value)) return false;
      if (value > 1) return Damaged("field " + path + " holds a boolean that is neither 0 nor 1");
      node.integer = value;
      return true;
    }
  }
  return Damaged("field " + path + " has the unknown kind " + std::to_string(kind));
}

// The image digests are part of the index, so the index is checked against the footer before they
// are used.
bool CSkinReader::CheckDigests(const CSkin& skin, uint64_t indexOffset, uint64_t indexSize) {
  std::string_view footer = m_bytes.substr(m_bytes.size() - SkinFormat::kFooterSize);
  CSha256::Digest stored{};
  CopyDigest(footer.substr(16, SkinFormat::kDigestSize), stored);
  if (!SameDigest(CSha256::Of(m_bytes.substr(indexOffset, indexSize)), stored)) {
    return Damaged("the index does not match its digest");
  }
  for (const auto& image : skin.images) {
    if (!SameDigest(CSha256::Of(m_bytes.substr(image.offset, image.size)), image.sha256)) {
      return Damaged("the bytes of image \"" + image.path + "\" do not match their digest");
    }
  }
  return true;
}

bool CSkinReader::TakeBytes(size_t count, std::string_view& bytes) {
  // Compares with what is left instead of adding to m_position, since a large count from the file
  // could overflow the sum. m_position never exceeds m_end, so the difference cannot wrap.
  if (count > m_end - m_position) return Truncated();
  bytes = m_bytes.substr(m_position, count);
  m_position += count;
  return true;
}

bool CSkinReader::TakeU8(uint8_t& value) {
  std::string_view bytes;
  if (!TakeBytes(1, bytes)) return false;
  value = static_cast<uint8_t>(bytes[0]);
  return true;
}

bool CSkinReader::TakeU32(uint32_t& value) {
  std::string_view bytes;
  if (!TakeBytes(4, bytes)) return false;
  value = static_cast<uint32_t>(LittleEndian(bytes));
  return true;
}

bool CSkinReader::TakeU64(uint64_t& value) {
  std::string_view bytes;
  if (!TakeBytes(8, bytes)) return false;
  value = LittleEndian(bytes);
  return true;
}

// The result is a view into m_bytes, not a copy, so callers copy what goes into the skin. Length 0
// gives an empty text and succeeds.
bool CSkinReader::TakeText(std::string_view& text) {
  uint32_t length = 0;
  return TakeU32(length) && TakeBytes(length, text);
}

bool CSkinReader::Truncated() {
  return Damaged("the index ends early, at byte " + std::to_string(m_position));
}

// Returns false so that a caller can record the message and fail in one statement.
bool CSkinReader::Damaged(const std::string& what) {
  m_error = "damaged skin: " + what;
  return false;
}
