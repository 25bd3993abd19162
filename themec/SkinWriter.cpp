// The skin file writer. Layout and field meanings are described in docs/skin-format.md.
#include "SkinWriter.h"

#include <random>

#include "ImagePathRules.h"
#include "platform/Sha256.h"
#include "SkinFormat.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

// Writes a skin as header, image bytes, index and footer into a temporary file, which then
// replaces the output, so a failed write leaves no half-written skin under the final name. Write
// handles the files and the clean-up, and WriteContent the order of the parts. CopyImage must have
// run for each image before EncodeIndex, because it fills in the offset, size and digest that the
// index records. Images and fields are stored in the order the skin holds them; nothing here sorts
// them. Numbers go out low byte first.
void PutU8(std::string& out, uint8_t value) { out += static_cast<char>(value); }

void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) PutU8(out, static_cast<uint8_t>(value >> shift));
}

void PutU64(std::string& out, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) PutU8(out, static_cast<uint8_t>(value >> shift));
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

void PutDigest(std::string& out, const std::array<uint8_t, 32>& digest) {
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// Writes depth first: a nested table's count and fields follow its kind byte directly, and no
// length is stored. The kind byte tells a reader how many bytes come next.
void PutTable(std::string& out, const CSkin::Node& table) {
  PutU32(out, static_cast<uint32_t>(table.children.size()));
  for (const auto& entry : table.children) {
    const CSkin::Node& node = entry.node;
    PutText(out, entry.name);
    PutU8(out, static_cast<uint8_t>(node.kind));
    switch (node.kind) {
      case CSkin::Kind::Table: PutTable(out, node); break;
      case CSkin::Kind::Image: PutU32(out, node.image); break;
      case CSkin::Kind::Rgb: out.append(reinterpret_cast<const char*>(node.rgb.data()), 3); break;
      case CSkin::Kind::None: break;
      // The cast keeps the two's complement bits, so -5 is written as FB followed by seven FF
      // bytes.
      case CSkin::Kind::Int: PutU64(out, static_cast<uint64_t>(node.integer)); break;
      case CSkin::Kind::String: PutText(out, node.text); break;
      case CSkin::Kind::Bool: PutU8(out, node.integer != 0 ? 1 : 0); break;
    }
  }
}

// When FolderOf finds no folder, the result is "/" for a path that starts with a separator and "."
// for a bare name such as "t-skin.bar".
std::string OutputFolder(const std::string& outputPath) {
  std::string folder = HostPath::FolderOf(outputPath);
  if (!folder.empty()) return folder;
  return !outputPath.empty() && HostPath::IsSeparator(outputPath.front()) ? "/" : ".";
}

std::string RandomSuffix() {
  std::random_device source;
  uint64_t value = (static_cast<uint64_t>(source()) << 32) ^ source();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string suffix;
  // Each digit takes the low 4 bits, so 16 digits use up the 64-bit value.
  for (int i = 0; i < 16; ++i, value >>= 4) suffix += kDigits[value & 0x0f];
  return suffix;
}

bool EnsureFolder(const std::string& folder) {
  if (FileSystem::IsFolder(folder)) return true;
  // Creation also fails when another process made the folder after the first test, so the second
  // test accepts that case.
  return FileSystem::CreateFolder(folder) || FileSystem::IsFolder(folder);
}

// The result is ignored, so that a failed clean-up does not replace the outcome already decided.
void RemoveQuietly(const std::string& path) {
  FileSystem::Remove(path);  // a folder only goes when it is empty
}

// The temporary file in the sub-folder, created without following a link.
CFile CreateTempFile(const std::string& tempFolder, const std::string& name, std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A concurrent writer may have removed the emptied sub-folder in between.
    if (!EnsureFolder(tempFolder)) continue;
    path = HostPath::Join(tempFolder, name + "." + RandomSuffix() + ".part");
    CFile file = CFile::CreateForWrite(path);
    if (file.IsOpen()) return file;
  }
  // A file that is not open tells the caller that both attempts failed.
  return CFile();
}

}  // namespace

std::string CSkinWriter::EncodeIndex(const CSkin& skin) {
  std::string index;
  PutU32(index, static_cast<uint32_t>(skin.images.size()));
  for (const auto& image : skin.images) {
    PutText(index, image.path);
    PutU64(index, image.offset);
    PutU64(index, image.size);
    PutDigest(index, image.sha256);
  }
  PutTable(index, skin.root);
  return index;
}

bool CSkinWriter::Write(CSkin& skin, const std::string& outputPath, std::string& error) {
  // The temporary folder sits beside the output, so the final replacement stays within the same
  // folder tree.
  std::string tempFolder = HostPath::Join(OutputFolder(outputPath), kTempFolderName);
  std::string tempPath;
  CFile file = CreateTempFile(tempFolder, HostPath::FileNameOf(outputPath), tempPath);
  if (!file.IsOpen()) {
    error = "cannot create a temporary file in " + tempFolder;
    RemoveQuietly(tempFolder);
    return false;
  }
  bool written = WriteContent(file, skin, error);
  // Close comes first in the condition, so it runs after a failed write too, and an earlier
  // message is not overwritten. It must precede ReplaceFile, since a failing close means the
  // content may be incomplete.
  if (!file.Close() && written) {
    error = "cannot write " + tempPath;
    written = false;
  }
  if (written && !FileSystem::ReplaceFile(tempPath, outputPath)) {
    // The system's error text is fetched before the removals below can change it.
    error = "cannot move the skin into place at " + outputPath + ": " + FileSystem::LastErrorText();
    written = false;
  }
  if (!written) RemoveQuietly(tempPath);
  // Runs on success as well, when the move has taken the file out. Another writer's file keeps the
  // folder alive.
  RemoveQuietly(tempFolder);
  return written;
}

bool CSkinWriter::WriteContent(CFile& file, CSkin& skin, std::string& error) {
  std::string header(SkinFormat::kMagic);
  PutU32(header, SkinFormat::kVersion);
  PutU32(header, 0);  // flags
  if (!file.Write(header)) {
    error = "cannot write the skin file";
    return false;
  }
  // Images start right after the header and lie back to back: after 16 header bytes, a 3-byte
  // image puts the next one at 19. After the loop, offset is where the index begins, which the
  // footer records.
  uint64_t offset = header.size();
  for (auto& image : skin.images) {
    if (!CopyImage(file, image, offset, error)) return false;
    offset += image.size;
  }
  std::string index = EncodeIndex(skin);
  auto indexDigest = CSha256::Of(index);
  if (!indexDigest) {
    error = "cannot compute a SHA-256 digest";
    return false;
  }
  std::string footer;
  PutU64(footer, offset);
  PutU64(footer, index.size());
  PutDigest(footer, *indexDigest);
  footer += SkinFormat::kEndMagic;
  // The footer goes last because a reader locates it from the end of the file.
  if (!file.Write(index) || !file.Write(footer)) {
    error = "cannot write the skin file";
    return false;
  }
  return true;
}

bool CSkinWriter::CopyImage(CFile& file, CSkin::Image& image, uint64_t offset, std::string& error) {
  std::string where = "image \"" + image.path + "\" (field " + image.usedBy + "): ";
  std::string problem = ImagePathRules::Problem(image.path);
  // The file is looked at only when the path itself passes the rules.
  if (problem.empty()) problem = ImagePathRules::FileProblem(image.path);
  if (!problem.empty()) {
    error = where + problem;
    return false;
  }
  CFile source = CFile::OpenForRead(ImagePathRules::OpenPath(image.path));
  if (!source.IsOpen()) {
    error = where + "cannot open the file";
    return false;
  }
  // The buffer is a member, so its memory is reused from one image to the next.
  m_buffer.resize(kChunkSize);
  CSha256 digest;
  // Counts the bytes actually copied, so size, digest and stored data agree even if the file
  // changes length meanwhile.
  uint64_t size = 0;
  for (;;) {
    // 0 means the end of the file and a negative value an error, hence the signed type. An empty
    // image ends here at once, with size 0.
    long got = source.Read(m_buffer.data(), m_buffer.size());
    if (got == 0) break;
    if (got < 0) {
      error = where + "cannot read the file";
      return false;
    }
    digest.Update(m_buffer.data(), static_cast<size_t>(got));
    if (!file.Write(m_buffer.data(), static_cast<size_t>(got))) {
      error = "cannot write the skin file";
      return false;
    }
    size += static_cast<uint64_t>(got);
  }
  auto sha = digest.Finish();
  if (!sha) {
    error = "cannot compute a SHA-256 digest";
    return false;
  }
  // Set only after the whole copy succeeded; a failure leaves this image's three values as they
  // were.
  image.offset = offset;
  image.size = size;
  image.sha256 = *sha;
  return true;
}
