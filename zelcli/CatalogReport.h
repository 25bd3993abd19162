// The report of a catalog conversion: one JSON line per package, written as each package ends.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

// What happened to one package of a catalog.
struct CatalogEntry {
  std::string input;                  // absolute path of the package
  std::string inputSha256;            // its digest when it was converted
  std::optional<std::string> output;  // absolute path of the converted package, when made
  std::optional<std::string> outputSha256;
  bool converted = false;
  std::optional<int64_t> id;  // ZEL's error id; none on success and for zel's own failures
  std::string key;
  std::string text;
  std::vector<std::string> warnings;  // what the package check said
  double seconds = 0;
  std::optional<std::string> preview;  // the picture of the converted package, when drawn
};

// The entry as one line: {"input", "input_sha256", "output", "output_sha256", "result",
// "id", "key", "text", "warnings", "seconds"} (and "preview" when a picture was drawn) and a
// line feed. A path that is not valid UTF-8 gets, after its field, "input_hex", "output_hex"
// or "preview_hex" with its bytes in lower-case hex, and replacement characters in the field.
std::string CatalogEntryLine(const CatalogEntry& entry);
// The entry of a line written by CatalogEntryLine, its paths taken back whole; none for
// anything else.
std::optional<CatalogEntry> ParseCatalogEntry(std::string_view line);

class CCatalogReport {
 public:
  static constexpr std::string_view kFileName = "zel-report.jsonl";

  // Starts a new report, at first beside the path (the path with ".new" added), so that the
  // report at the path stays whole until Publish; false when it cannot be written.
  bool Start(const std::string& path);
  // Puts the new report in the place of the one at the path, in one step. Lines written
  // before and after go to the same file.
  bool Publish();
  // Writes a line kept from an earlier report, or the entry's line, through to the file at
  // once: a stop of zel loses no finished package. Safe to call from several threads.
  bool AddLine(const std::string& line);
  bool Add(const CatalogEntry& entry) { return AddLine(CatalogEntryLine(entry)); }

 private:
  std::mutex m_lock;
  std::string m_path;
  CFile m_file;
};
