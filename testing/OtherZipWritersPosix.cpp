// The other programs' zip writers that tests on POSIX systems run: Info-ZIP's zip and Python.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/OtherZipWriters.h"
#include "testing/RunProcess.h"

namespace {

// The words of a text parted at spaces.
std::vector<std::string> Words(const std::string& text) {
  // Streams split at runs of white space, so an empty options text gives no words and no empty
  // argument reaches zip. Quotes have no meaning here: an option cannot hold a space.
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Writes each byte as two digits, high half first: "A/" becomes "412f". Command-line arguments end
// at a zero byte, so names and contents travel this way and the Python script undoes it with
// unhexlify.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The bytes are taken as unsigned: 0xE9 as a negative char would give a negative index into
  // kDigits.
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

bool WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Writes with Python's zipfile.
constexpr const char* kPythonWriter = R"PY(
import binascii, sys, zipfile
path, mode = sys.argv[1], sys.argv[2]
args = sys.argv[3:]
entries = [(binascii.unhexlify(args[i]).decode('utf-8'), binascii.unhexlify(args[i + 1]),
            int(args[i + 2])) for i in range(0, len(args), 3)]

def write_zipfile():
    with zipfile.ZipFile(path, 'w') as archive:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 5, 17, 10, 30, 0))
            if name.endswith('/'):
                info.external_attr = (0o40755 << 16) | 0x10
                archive.writestr(info, b'')
                continue
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED if method == 8 else zipfile.ZIP_STORED
            with archive.open(info, 'w', force_zip64=(mode == 'local')) as out:
                out.write(data)

write_zipfile()
)PY";

}  // namespace

// Lays the entries out as real files in a folder beside the archive and runs zip inside it, so the
// archive's names are relative to that folder. The entries' method is not passed on; zip picks its
// own.
bool WriteZipWithInfoZip(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                         const std::string& options) {
  namespace fs = std::filesystem;
  fs::path staging = path + ".staging";
  std::error_code ignored;
  // Files left from an earlier run would otherwise be zipped along with the new ones.
  fs::remove_all(staging, ignored);
  fs::create_directories(staging);
  for (const auto& entry : entries) {
    fs::path target = staging / entry.name;
    // Without the folder flag, the name must not be empty, since its last character is read.
    if (entry.folder || entry.name.back() == '/') {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    if (!WriteText(target.string(), entry.bytes)) return false;
  }
  std::vector<std::string> arguments = {"-q", "-r"};
  for (std::string& word : Words(options)) arguments.push_back(std::move(word));
  // zip runs in the staging folder, where a relative path would point to another place.
  arguments.push_back(fs::absolute(path).string());
  arguments.push_back(".");
  ProcessResult zip = RunProcess({"zip", arguments, staging.string(), {}});
  bool zipped = zip.exited && zip.exitCode == 0;
  fs::remove_all(staging, ignored);
  return zipped;
}

bool WriteZipWithPython(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                        Zip64Marking zip64) {
  std::string script = path + ".writer.py";
  if (!WriteText(script, kPythonWriter)) return false;
  // "local" makes the script pass force_zip64 as true, which puts zip64 fields in the local
  // headers even of small entries.
  const char* mode = zip64 == Zip64Marking::LocalHeaders ? "local" : "plain";
  std::vector<std::string> arguments = {script, path, mode};
  for (const auto& entry : entries) {
    // The script reads its arguments in threes: name, bytes, method. An entry without bytes still
    // adds an empty argument, which keeps the threes in step.
    arguments.push_back(Hex(entry.name));
    arguments.push_back(Hex(entry.bytes));
    arguments.push_back(std::to_string(entry.method));
  }
  ProcessResult python = RunProcess({"python3", arguments, "", {}});
  bool written = python.exited && python.exitCode == 0;
  std::remove(script.c_str());
  return written;
}

std::vector<ZipFixtureWriter> OtherProgramsZipWriters() {
  using Entries = std::vector<ZipFixtureEntry>;
  // The lambdas fit functions with further, defaulted parameters to the two-parameter form.
  return {
      {"Info-ZIP",
       [](const std::string& path, const Entries& e) { return WriteZipWithInfoZip(path, e); }},
      {"Info-ZIP with zip64", [](const std::string& path,
                                 const Entries& e) { return WriteZipWithInfoZip(path, e, "-fz"); }},
      {"Python",
       [](const std::string& path, const Entries& e) { return WriteZipWithPython(path, e); }},
  };
}
