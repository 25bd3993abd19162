// Packing a theme folder into the zip a zip tool would make of its contents.
#include "ThemeFolder.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "FileDigest.h"
#include "input/ArchiveExtractor.h"
#include "package/ArchiveWriter.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/TempBase.h"
#include "platform/ZipStreams.h"

namespace {

// minizip halves the seconds field, which rounds an odd second down.
zip_fileinfo EntryFacts(const std::string& realPath, bool folder) {
  zip_fileinfo info;
  // With dosDate left at zero, minizip takes the entry's time from tmz_date.
  std::memset(&info, 0, sizeof info);
  std::optional<int64_t> seconds = FileSystem::LastWriteTime(realPath);
  // A time that cannot be read goes in as none, so the entry still gets a date from InDosRange.
  FileSystem::LocalTime time =
      CArchiveWriter::InDosRange(seconds ? FileSystem::ToLocalTime(*seconds) : std::nullopt);
  info.tmz_date.tm_year = static_cast<uInt>(time.year);
  info.tmz_date.tm_mon = static_cast<uInt>(time.month);
  info.tmz_date.tm_mday = static_cast<uInt>(time.day);
  info.tmz_date.tm_hour = static_cast<uInt>(time.hour);
  info.tmz_date.tm_min = static_cast<uInt>(time.minute);
  info.tmz_date.tm_sec = static_cast<uInt>(time.second);
  // The MS-DOS attributes: the directory bit for a folder, the archive bit for a file.
  info.external_fa = folder ? 0x10 : 0x20;
  return info;
}

// One walk over the folder, writing each entry as it is met.
class CPacker {
 public:
  // The archive is borrowed: Pack opens it and closes it after the walk, whether or not the walk
  // succeeded.
  CPacker(std::string root, zipFile archive) : m_root(std::move(root)), m_archive(archive) {}

  // The folder is a real one (no link on its path); it is on the walk until its entries are
  // written, so that a link back to it from below, through any number of other links, is
  // refused instead of walked again.
  bool Walk(const std::string& folder, const std::string& prefix) {
    std::optional<std::vector<FileSystem::FolderEntry>> entries = FileSystem::ListFolder(folder);
    if (!entries) return Fail("cannot read the folder " + folder);
    m_walk.push_back(folder);
    for (const FileSystem::FolderEntry& entry : *entries) {
      const std::string path = HostPath::Join(folder, entry.name);
      const std::string name = prefix + entry.name;
      // A failure leaves the folder on m_walk, which does no harm because every caller gives up at
      // once and Pack discards the packer.
      if (!Add(folder, path, name)) return false;
    }
    // Once off the walk, the folder may be met again through a link beside it; it is then packed a
    // second time under the link's name.
    m_walk.pop_back();
    return true;
  }

  const std::string& Error() const { return m_error; }

 private:
  // An entry keeps the name it has in the folder, while its bytes, kind and time come from what a
  // link leads to.
  bool Add(const std::string& folder, const std::string& path, const std::string& name) {
    std::string real = path;
    if (FileSystem::IsSymbolicLink(path)) {
      std::optional<std::string> target =
          FileSystem::RealPath(path, FileSystem::LastName::Followed);
      if (!target || !FileSystem::Exists(*target))
        return Fail("the link " + path + " leads nowhere");
      // When it cannot be told whether the target lies inside, the link is refused.
      if (!FileSystem::LiesWithin(*target, m_root).value_or(false))
        return Fail("the link " + path + " leads out of the theme folder, to " + *target);
      // The first test catches a link to a folder above it: in T/a, a link to T. The second
      // catches loops through other links: T/a/l leads to T/b and T/b/m to T/a. At m the folder is
      // T/b, which is not within T/a, but m_walk holds T, T/a and T/b, so m is refused. An unknown
      // answer counts as a loop.
      if (FileSystem::IsFolder(*target) &&
          (FileSystem::LiesWithin(folder, *target).value_or(true) || OnTheWalk(*target)))
        return Fail("the link " + path + " leads to a folder that holds it");
      real = *target;
    }
    if (FileSystem::IsFolder(real)) return AddFolder(real, name);
    if (FileSystem::IsRegularFile(real)) return AddFile(real, name);
    return Fail(path + " is neither a file nor a folder");
  }

  bool OnTheWalk(const std::string& real) const {
    return std::any_of(m_walk.begin(), m_walk.end(), [&](const std::string& walked) {
      return FileSystem::IsSameFile(walked, real);
    });
  }

  bool AddFolder(const std::string& real, const std::string& name) {
    // The trailing slash marks a folder entry in a zip and also makes the name the prefix of what
    // it holds: "img/" and "x.png" give "img/x.png".
    const std::string entryName = name + "/";
    zip_fileinfo facts = EntryFacts(real, true);
    // The entry has no data, but writing it keeps empty folders in the zip.
    if (zipOpenNewFileInZip(m_archive, entryName.c_str(), &facts, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipCloseFileInZip(m_archive) != ZIP_OK)
      return Fail("cannot write the entry " + entryName);
    return Walk(real, entryName);
  }

  bool AddFile(const std::string& real, const std::string& name) {
    CFile file = CFile::OpenForRead(real);
    if (!file.IsOpen()) return Fail("cannot read " + real);
    zip_fileinfo facts = EntryFacts(real, false);
    if (zipOpenNewFileInZip(m_archive, name.c_str(), &facts, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK)
      return Fail("cannot write the entry " + name);
    std::vector<char> buffer(CArchiveExtractor::kCopyBufferSize);
    long read = 0;
    while ((read = file.Read(buffer.data(), buffer.size())) > 0) {
      // The count runs over all files of the walk, before compression, and a file reached twice
      // through links counts twice. Exactly the limit still passes; the block that exceeds it is
      // not written.
      m_bytes += static_cast<uint64_t>(read);
      if (m_bytes > CArchiveExtractor::kMaxUnpackedBytes)
        return Fail("the theme's files hold more than a conversion unpacks (" +
                    std::to_string(CArchiveExtractor::kMaxUnpackedBytes >> 20) + " MiB)");
      if (zipWriteInFileInZip(m_archive, buffer.data(), static_cast<unsigned>(read)) != ZIP_OK)
        return Fail("cannot write the entry " + name);
    }
    // The loop ends on zero at the end of the file and on a negative result for an error; without
    // this test a file read halfway would be packed as if whole.
    if (read < 0) return Fail("cannot read " + real);
    if (zipCloseFileInZip(m_archive) != ZIP_OK) return Fail("cannot write the entry " + name);
    return true;
  }

  bool Fail(std::string error) {
    m_error = std::move(error);
    return false;
  }

  std::string m_root;
  zipFile m_archive;
  uint64_t m_bytes = 0;
  std::vector<std::string> m_walk;  // the real folders from the top to the one being walked
  std::string m_error;
};

}  // namespace

// Links are followed for both the folder and its description file. A description that is a link
// out of the folder passes here, but Pack refuses it.
bool CThemeFolder::IsTheme(const std::string& path) {
  std::optional<std::string> folder = FileSystem::RealPath(path, FileSystem::LastName::Followed);
  if (!folder || !FileSystem::IsFolder(*folder)) return false;
  std::optional<std::string> description = FileSystem::RealPath(
      HostPath::Join(*folder, kDescriptionFile), FileSystem::LastName::Followed);
  return description && FileSystem::IsRegularFile(*description);
}

CThemeFolder::~CThemeFolder() { RemoveTemp(); }

// Clearing the path as well keeps Package() empty whenever there is no zip, which
// ConvertsFromSha256 relies on.
void CThemeFolder::RemoveTemp() {
  if (m_temp) FileSystem::RemoveTree(*m_temp);
  m_temp.reset();
  m_package.clear();
}

bool CThemeFolder::Fail(std::string error) {
  RemoveTemp();
  m_error = std::move(error);
  return false;
}

bool CThemeFolder::Pack(const std::string& folder, std::optional<std::string> tempBase) {
  // A holder can be used again, but the zip of the earlier Pack is gone from here on, even if this
  // one fails.
  RemoveTemp();
  m_error.clear();
  std::optional<std::string> root = FileSystem::RealPath(folder, FileSystem::LastName::Followed);
  if (!root || !FileSystem::IsFolder(*root)) return Fail(folder + " is not a folder");
  if (!tempBase) {
    TempBaseChoice base = TempBase::Find();
    if (!base.usable) return Fail("the temporary folder " + base.path + " cannot be used");
    tempBase = base.path;
  }
  m_temp = FileSystem::CreateUniquePrivateFolder(*tempBase, "zel-theme-");
  if (!m_temp) return Fail("cannot make a folder in " + *tempBase);
  // The name comes from the real path, so a link "current" to "/themes/dusk" gives "dusk.zip". A
  // root without a name of its own gives "theme.zip".
  std::string name = HostPath::FileNameOf(HostPath::WithoutTrailingSeparators(*root));
  const std::string package = HostPath::Join(*m_temp, (name.empty() ? "theme" : name) + ".zip");

  zlib_filefunc64_def functions = ZipStreams::FileFunctions();
  zipFile archive = zipOpen2_64(package.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (!archive) return Fail("cannot write " + package);
  CPacker packer(*root, archive);
  const bool packed = packer.Walk(*root, "");
  // The archive is closed after a failed walk too, before Fail removes its folder. Closing writes
  // the zip's central directory, so a failure here means there is no usable zip; the walk's error,
  // being the earlier one, is reported first.
  const bool closed = zipClose(archive, nullptr) == ZIP_OK;
  if (!packed) return Fail(packer.Error());
  if (!closed) return Fail("cannot write " + package);
  m_package = package;
  return true;
}

// For a package only the file itself matters; for a theme folder anything inside it does. If that
// cannot be determined, the answer is yes, so that the input is spared.
bool WouldChangeInput(const std::string& input, const std::string& path) {
  if (FileSystem::IsSameFile(input, path)) return true;
  return CThemeFolder::IsTheme(input) && FileSystem::LiesWithin(path, input).value_or(true);
}

// For a theme folder the path points into the holder's temporary folder, so the holder must
// outlive every use of the package and must not pack again meanwhile.
bool PackageOf(const std::string& input, CThemeFolder& holder, std::string& package) {
  if (!CThemeFolder::IsTheme(input)) {
    package = input;
    return true;
  }
  if (!holder.Pack(input)) return false;
  package = holder.Package();
  return true;
}

std::optional<std::string> ConvertsFromSha256(const std::string& input,
                                              const CThemeFolder* packed) {
  // An empty package means the holder packed nothing, as when the input is a zip already;
  // PackageOf below then names the file to hash.
  if (packed && !packed->Package().empty()) return FileDigest::Sha256OfFile(packed->Package());
  CThemeFolder holder;
  std::string package;
  if (!PackageOf(input, holder, package)) return std::nullopt;
  // The digest is computed before the local holder goes out of scope and removes its zip.
  return FileDigest::Sha256OfFile(package);
}
