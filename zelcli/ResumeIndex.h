// What an earlier report of a catalog says was converted, for a run that goes on after a stop.
#pragma once

#include <map>
#include <string>

class CResumeIndex {
 public:
  // Reads the report; a missing report is an empty one, a line that is not an entry is skipped,
  // and a later line of a package replaces an earlier one.
  static CResumeIndex Load(const std::string& reportPath);

  // The earlier line of the package when it needs no new conversion: it said converted into
  // this output, the package still has the digest it had, and the output is still there with
  // the digest it had. Empty otherwise. Reads both files; safe to call from several threads.
  std::string StillConverted(const std::string& input, const std::string& output) const;

 private:
  std::map<std::string, std::string> m_lines;  // converted packages to their lines
};
