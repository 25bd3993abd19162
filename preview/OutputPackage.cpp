// Reads a package from memory through minizip's own file-function interface.
#include "OutputPackage.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The zip bytes as the "file" minizip reads.
struct MemoryFile {
  // The bytes are borrowed from the caller of Read, so they must stay alive as long as the archive
  // is open.
  std::string_view bytes;
  // Seek keeps this between 0 and bytes.size(), and ReadBytes moves it on by what it copied.
  uint64_t position = 0;
};

// Whatever Open returns is what minizip hands to the other callbacks as their stream, so passing
// opaque through makes the MemoryFile the stream. The file name and mode have no meaning here.
voidpf Open(voidpf opaque, const void*, int) { return opaque; }

uLong ReadBytes(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  // Capping the position first keeps the subtraction from wrapping. With 100 bytes, position 90
  // and size 30, left is 10, so 10 bytes are copied and the next read returns 0, the end of the
  // file.
  const uint64_t left = file->bytes.size() - std::min<uint64_t>(file->position, file->bytes.size());
  const uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
  // An empty view may have a null data pointer, which memcpy must not get even for zero bytes.
  if (count > 0) std::memcpy(buffer, file->bytes.data() + file->position, count);
  file->position += count;
  return count;
}

// Reports that nothing was written; the archive is opened for reading, so this just fills the slot
// in the table.
uLong WriteBytes(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = file->bytes.size(); break;
    default: return -1;
  }
  // Two comparisons instead of base + offset, which could overflow. With 100 bytes, base 90 and
  // offset 20, 90 is more than 100 - 20, so the seek fails and the position stays.
  if (offset > file->bytes.size() || base > file->bytes.size() - offset) return -1;
  file->position = base + offset;
  return 0;
}

int Close(voidpf, voidpf) { return 0; }
int TestError(voidpf, voidpf) { return 0; }

struct ArchiveClose {
  void operator()(void* archive) const { unzClose(archive); }
};

// The length test comes first because the subtraction would wrap for a text shorter than the
// suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool COutputPackage::Read(std::string_view zipBytes, std::string& error) {
  m_entries.clear();
  // Declared before the archive so that it outlives the handle, which reaches it through
  // functions.opaque.
  MemoryFile file{zipBytes, 0};
  zlib_filefunc64_def functions{};
  functions.zopen64_file = Open;
  functions.zread_file = ReadBytes;
  functions.zwrite_file = WriteBytes;
  functions.ztell64_file = Tell;
  functions.zseek64_file = Seek;
  functions.zclose_file = Close;
  functions.zerror_file = TestError;
  functions.opaque = &file;
  std::unique_ptr<void, ArchiveClose> archive(unzOpen2_64("package", &functions));
  if (!archive) {
    error = "not a zip package";
    return false;
  }
  // Drops the entries read so far, so a failed Read leaves an empty package and not the first part
  // of one.
  auto fail = [&](const std::string& message) {
    m_entries.clear();
    error = message;
    return false;
  };
  uint64_t total = 0;
  for (int status = unzGoToFirstFile(archive.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(archive.get())) {
    if (status != UNZ_OK) return fail("the package's directory is damaged");
    // Tested before the entry is read: entry 4096 is still taken and the next one ends the read.
    if (m_entries.size() == kMaxEntries) {
      return fail("more than " + std::to_string(kMaxEntries) + " entries");
    }
    unz_file_info64 info{};
    // One byte longer than the bound, so a name of 1024 bytes still fits with its terminating
    // zero. minizip reports the full length in size_filename even when it had to cut the name,
    // which is how a longer one is noticed.
    std::string name(kMaxNameLength + 1, '\0');
    if (unzGetCurrentFileInfo64(archive.get(), &info, name.data(), name.size(), nullptr, 0, nullptr,
                                0) != UNZ_OK ||
        info.size_filename > kMaxNameLength || info.size_filename == 0) {
      return fail("an entry name is unreadable");
    }
    name.resize(info.size_filename);
    // Checked before the buffer is allocated, as the size is just the archive's claim. total stays
    // within kMaxTotalSize, so the subtraction cannot wrap: with 250 MiB read, an entry of 10 MiB
    // is more than the 6 MiB left and is refused.
    if (info.uncompressed_size > kMaxEntrySize || info.uncompressed_size > kMaxTotalSize - total) {
      return fail("entry \"" + name + "\" is too large");
    }
    Entry entry{name, std::string(info.uncompressed_size, '\0'), info.compressed_size};
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) {
      return fail("entry \"" + name + "\" cannot be opened");
    }
    const int read = entry.bytes.empty()
                         ? 0
                         : unzReadCurrentFile(archive.get(), entry.bytes.data(),
                                              static_cast<unsigned>(entry.bytes.size()));
    // One byte more must give the end: an entry longer than its recorded size is damaged.
    char extra = 0;
    const int beyond = unzReadCurrentFile(archive.get(), &extra, 1);
    // minizip compares the CRC at the close, once the entry has been read to its end, so this
    // result decides about damage as much as the reads do.
    const int closed = unzCloseCurrentFile(archive.get());
    // A negative read is an error code and has to be caught before the cast to unsigned.
    if (read < 0 || static_cast<uint64_t>(read) != entry.bytes.size() || beyond != 0 ||
        closed != UNZ_OK) {
      return fail("entry \"" + name + "\" is damaged");
    }
    total += entry.bytes.size();
    m_entries.push_back(std::move(entry));
  }
  return true;
}

// The pointer leads into m_entries, so the next Read makes it invalid. The loop goes on after the
// first match to find out whether there is a second.
const COutputPackage::Entry* COutputPackage::Skin(std::string& error) const {
  const Entry* skin = nullptr;
  for (const Entry& entry : m_entries) {
    if (!EndsWith(entry.name, "-skin.bar")) continue;
    if (skin != nullptr) {
      error = "the package holds two skins (\"" + skin->name + "\" and \"" + entry.name + "\")";
      return nullptr;
    }
    skin = &entry;
  }
  if (skin == nullptr) error = "the package holds no skin (no \"*-skin.bar\" entry)";
  return skin;
}
