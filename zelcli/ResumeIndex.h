// What an earlier report of a catalog says was converted, for a run that goes on after a stop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CResumeIndex {
 public:
  // Reads the report; a missing report is an empty one, a line that is not an entry is skipped,
  // and a later line of a package replaces an earlier one. The index keeps a digest of each
  // converted package's path and where its line lies in the report, not the line itself, so
  // that the report must stay as it is while the index is used.
  static CResumeIndex Load(const std::string& reportPath);

  // The earlier line of the package when it needs no new conversion: it said converted into
  // this output, the package still has the digest it had (of a theme folder: of the zip it
  // packs into, ThemeFolder.h), and the output is still there with the digest it had. Empty
  // otherwise. Reads the line again and both files; safe to call from
  // several threads.
  std::string StillConverted(const std::string& input, const std::string& output) const;

 private:
  struct Line {
    uint64_t inputDigest;
    uint64_t offset;  // where the line begins in the report
    bool operator<(const Line& other) const { return inputDigest < other.inputDigest; }
  };

  std::string m_reportPath;
  std::vector<Line> m_converted;  // sorted by digest: the last line of each package, if converted
};
