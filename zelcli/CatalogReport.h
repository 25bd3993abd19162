// The report of a catalog conversion: one JSON line per package, written as each package ends.
#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/File.h"

// What became of one package: the result of zel convert or zel check for it, single or in a
// catalog, printed and reported in one JSON shape.
struct CatalogEntry {
  // The version of the shape; within one version fields are only ever added.
  static constexpr int kSchema = 1;

  enum class Outcome { Converted, Failed, Checked, Unreadable, Skipped };

  std::string command = "convert";    // "convert" or "check"
  std::string input;                  // absolute path of the package
  std::string inputSha256;            // its digest when it was converted or checked
  std::optional<std::string> output;  // absolute path of the converted package, when made
  std::optional<std::string> outputSha256;
  Outcome outcome = Outcome::Failed;
  std::optional<int64_t> id;  // ZEL's error id; none on success and for zel's own failures
  std::string key;
  std::string text;
  std::optional<std::string> model;  // the handset model the package names, when it was read
  // What the package check found, each as FindingJson gives it, with "accepted": true on an
  // error the user accepted.
  nlohmann::ordered_json findings = nlohmann::ordered_json::array();
  double seconds = 0;
  std::optional<std::string> preview;        // the picture of the converted package, when drawn
  std::vector<std::string> previewWarnings;  // what the drawing could not show

  bool Converted() const { return outcome == Outcome::Converted; }
  // The findings of the severity ("error" or "warning").
  size_t Count(std::string_view severity) const;
  // The names of the error findings that were not accepted, each once, in their order.
  std::vector<std::string> UnacceptedErrors() const;
};

// The word of an outcome in "result": "converted", "failed", "checked", "unreadable", "skipped".
std::string_view OutcomeWord(CatalogEntry::Outcome outcome);

// The entry as one JSON line: {"schema", "command", "input", "input_sha256", "output",
// "output_sha256", "result", "id", "key", "text", "model", "errors", "warnings", "findings",
// "seconds"} (and "preview" and "preview_warnings" when a picture was asked for) and a line
// feed. A path that is not valid UTF-8 gets, after its field, "input_hex", "output_hex" or
// "preview_hex" with its bytes in lower-case hex, and replacement characters in the field.
std::string CatalogEntryLine(const CatalogEntry& entry);
// The entry of a line written by CatalogEntryLine in this schema, its paths taken back whole;
// none for anything else, a line of another schema too.
std::optional<CatalogEntry> ParseCatalogEntry(std::string_view line);

class CCatalogReport {
 public:
  static constexpr std::string_view kFileName = "zel-report.jsonl";

  CCatalogReport() = default;
  // A new report that was never published is removed: a run that stops before it leaves the
  // report at the path as it was and nothing beside it.
  ~CCatalogReport();
  CCatalogReport(const CCatalogReport&) = delete;
  CCatalogReport& operator=(const CCatalogReport&) = delete;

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
  bool m_published = false;
};
