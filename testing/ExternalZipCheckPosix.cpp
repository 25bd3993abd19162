// The other zip readers of POSIX systems: Info-ZIP's unzip and Python's zipfile.
#include <nlohmann/json.hpp>

#include "testing/ExternalZipCheck.h"
#include "testing/RunProcess.h"

namespace ExternalZipCheck {
namespace {

// Each pair of digits becomes one byte, so "504b" gives "PK"; an odd last digit is dropped, and
// std::stoi throws on a pair it cannot read.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

}  // namespace

int TestStatus(const std::string& path) {
  ProcessResult result = RunProcess({"unzip", {"-tqq", path}, "", {}});
  // A run that RunProcess does not report as exited gives -1, so it cannot pass for unzip's 0.
  return result.exited ? result.exitCode : -1;
}

Archive ReadEntries(const std::string& path) {
  // Names, comments and data travel as hex because JSON text cannot hold arbitrary bytes. raw()
  // encodes a name with the charset zipfile decoded it with, UTF-8 when flag bit 0x800 is set and
  // cp437 otherwise, which gives back the stored bytes.
  static const char* kScript =
      "import sys, zipfile, json\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "def raw(i):\n"
      "    return i.filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')\n"
      "out = {'bad': z.testzip(), 'comment': z.comment.hex(), 'entries': [\n"
      "    {'name': raw(i).hex(), 'method': i.compress_type, 'external': i.external_attr,\n"
      "     'internal': i.internal_attr, 'date': list(i.date_time), 'extra': i.extra.hex(),\n"
      "     'comment': i.comment.hex(), 'data': z.read(i).hex()} for i in z.infolist()]}\n"
      "print(json.dumps(out))\n";
  ProcessResult result = RunProcess({"python3", {"-c", kScript, path}, "", {}});
  Archive archive;
  // The script fails when zipfile cannot open the archive or z.read meets a bad CRC-32; opened and
  // crcsGood then both stay false.
  if (!result.exited || result.exitCode != 0) return archive;
  nlohmann::json parsed = nlohmann::json::parse(result.out, nullptr, false);
  if (parsed.is_discarded()) return archive;
  archive.opened = true;
  // testzip() returns the name of the first bad entry, or None, which JSON writes as null.
  archive.crcsGood = parsed["bad"].is_null();
  archive.comment = FromHex(parsed["comment"].get<std::string>());
  for (const auto& item : parsed["entries"]) {
    Entry entry;
    entry.name = FromHex(item["name"].get<std::string>());
    entry.bytes = FromHex(item["data"].get<std::string>());
    entry.method = item["method"].get<int>();
    entry.externalAttributes = item["external"].get<uint32_t>();
    entry.internalAttributes = item["internal"].get<uint32_t>();
    entry.dateTime = item["date"].get<std::vector<int>>();
    entry.extra = FromHex(item["extra"].get<std::string>());
    entry.comment = FromHex(item["comment"].get<std::string>());
    archive.entries.push_back(std::move(entry));
  }
  return archive;
}

}  // namespace ExternalZipCheck
