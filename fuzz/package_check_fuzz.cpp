// Fuzzes the package check of zel over packages of fuzzed description files, skin schemes, tag
// files and entries: every run ends with a readable package whose findings all name a subject
// and say what will happen, or with an id and key, and leaves nothing behind in its scratch.
//
// The input is split at zero bytes: the description file, the skin scheme (entry "s.col"), the
// tag file of the model "F", then pairs of an entry name and its bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "PackageCheck.h"
#include "testing/ZipFixture.h"

namespace {

const CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("package-check");
  return scratch;
}

std::vector<std::string> Parts(std::string_view input) {
  std::vector<std::string> parts;
  for (;;) {
    size_t zero = input.find('\0');
    parts.emplace_back(input.substr(0, zero));
    if (zero == std::string_view::npos) return parts;
    input.remove_prefix(zero + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  parts.resize(std::max<size_t>(parts.size(), 3));
  std::vector<ZipFixtureEntry> entries = {{"config.spc", parts[0]}, {"s.col", parts[1]}};
  for (size_t i = 3; i + 1 < parts.size(); i += 2) {
    if (!parts[i].empty()) entries.push_back({parts[i], parts[i + 1]});
  }
  Scratch().MakeFolder("tags");
  Scratch().MakeFolder("temp");
  FuzzCheck(Scratch().WriteFile("tags/convtag_F.zel", parts[2]), "cannot write the tag file");
  std::string package = Scratch() / "package.zip";
  FuzzCheck(WriteZipFixture(package, entries), "cannot write the package");

  PackageCheckResult result = CPackageCheck(Scratch() / "tags", Scratch() / "temp").Check(package);
  if (result.readable) {
    FuzzCheck(!result.id, "a readable package has no error id");
    for (const Finding& finding : result.findings) {
      FuzzCheck(!finding.text.empty(), "every finding says what will happen");
      FuzzCheck(RowOf(finding.kind).kind == finding.kind, "every finding has its row");
    }
  } else {
    FuzzCheck(result.id.has_value() && result.key.rfind("ZEL_MSG_", 0) == 0,
              "an unreadable package has an id and a key");
  }
  FuzzCheck(SortedNames(Scratch() / "temp").empty(), "the unpacked package is removed");
  return 0;
}
