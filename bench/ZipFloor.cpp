// The floor of any converter built on minizip: inflates every entry of a zip and deflates it
// again at zlib's default level into a new zip, with nothing written in between.
// Usage: zel_zip_floor IN.zip OUT.zip
#include <unzip.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct CloseReader {
  void operator()(void* archive) const { unzClose(archive); }
};
struct CloseWriter {
  void operator()(void* archive) const { zipClose(archive, nullptr); }
};

bool CopyEntry(unzFile in, zipFile out, std::vector<char>& buffer) {
  char name[260];
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(in, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return false;
  }
  zip_fileinfo facts;
  std::memset(&facts, 0, sizeof facts);
  facts.dosDate = info.dosDate;
  if (unzOpenCurrentFile(in) != UNZ_OK) return false;
  bool copied = zipOpenNewFileInZip(out, name, &facts, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION) == ZIP_OK;
  int got = 0;
  while (copied &&
         (got = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    copied = zipWriteInFileInZip(out, buffer.data(), static_cast<unsigned>(got)) == ZIP_OK;
  }
  copied = copied && got == 0 && zipCloseFileInZip(out) == ZIP_OK;
  return unzCloseCurrentFile(in) == UNZ_OK && copied;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zel_zip_floor IN.zip OUT.zip\n");
    return 2;
  }
  std::unique_ptr<void, CloseReader> in(unzOpen64(argv[1]));
  std::unique_ptr<void, CloseWriter> out(zipOpen64(argv[2], APPEND_STATUS_CREATE));
  if (!in || !out) {
    std::fprintf(stderr, "zel_zip_floor: cannot open %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  // The same buffer size as the converter's unpacking.
  std::vector<char> buffer(64 * 1024);
  for (int status = unzGoToFirstFile(in.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(in.get())) {
    if (status != UNZ_OK || !CopyEntry(in.get(), out.get(), buffer)) {
      std::fprintf(stderr, "zel_zip_floor: cannot copy an entry of %s\n", argv[1]);
      return 1;
    }
  }
  return zipClose(out.release(), nullptr) == ZIP_OK ? 0 : 1;
}
