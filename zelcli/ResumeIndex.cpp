// Deciding from an earlier report which packages are converted already.
#include "ResumeIndex.h"

#include <fstream>

#include "CatalogReport.h"
#include "FileDigest.h"

// Keeps the report line of each package whose last entry says converted, and hands it back only
// while the files on disk still match it.
CResumeIndex CResumeIndex::Load(const std::string& reportPath) {
  CResumeIndex index;
  std::ifstream report(reportPath, std::ios::binary);
  std::string line;
  while (std::getline(report, line)) {
    std::optional<CatalogEntry> entry = ParseCatalogEntry(line);
    if (!entry) continue;
    if (entry->converted) {
      index.m_lines[entry->input] = line + "\n";
    } else {
      // A failure after a success withdraws the success.
      index.m_lines.erase(entry->input);
    }
  }
  return index;
}

std::string CResumeIndex::StillConverted(const std::string& input,
                                         const std::string& output) const {
  auto found = m_lines.find(input);
  if (found == m_lines.end()) return {};
  std::optional<CatalogEntry> entry = ParseCatalogEntry(found->second);
  // The test for a recorded digest is needed: an output that gives no digest could otherwise equal
  // an entry without one below.
  if (!entry || entry->output != output || !entry->outputSha256) return {};
  if (FileDigest::Sha256OfFile(input) != entry->inputSha256) return {};
  if (FileDigest::Sha256OfFile(output) != entry->outputSha256) return {};
  return found->second;
}
