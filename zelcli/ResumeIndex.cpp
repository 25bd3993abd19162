// Deciding from an earlier report which packages are converted already.
#include "ResumeIndex.h"

#include <algorithm>
#include <fstream>

#include "CatalogReport.h"
#include "FileDigest.h"
#include "ThemeFolder.h"

// Load reduces a report to sorted pairs of path digest and line offset; StillConverted finds a
// pair by binary search, reads that line again and checks it against the files on disk. Any doubt
// gives an empty string, which means converting again.
CResumeIndex CResumeIndex::Load(const std::string& reportPath) {
  CResumeIndex index;
  index.m_reportPath = reportPath;
  struct Read {
    Line line;
    bool converted;
  };
  std::vector<Read> lines;
  std::ifstream report(reportPath, std::ios::binary);
  std::string text;
  // getline drops the line feed, hence the + 1: lines of 10 and 20 bytes put the next ones at 11
  // and 32. Binary mode keeps these counts equal to file positions.
  for (uint64_t offset = 0; std::getline(report, text); offset += text.size() + 1) {
    std::optional<CatalogEntry> entry = ParseCatalogEntry(text);
    if (entry) lines.push_back({{FileDigest::OfText(entry->input), offset}, entry->Converted()});
  }
  // Of the lines of one package (and of the rare other package that shares its digest) the
  // last one counts.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Read& a, const Read& b) { return a.line < b.line; });
  for (size_t i = 0; i < lines.size(); ++i) {
    bool last = i + 1 == lines.size() || lines[i + 1].line.inputDigest != lines[i].line.inputDigest;
    if (last && lines[i].converted) index.m_converted.push_back(lines[i].line);
  }
  return index;
}

std::string CResumeIndex::StillConverted(const std::string& input,
                                         const std::string& output) const {
  auto found = std::lower_bound(m_converted.begin(), m_converted.end(),
                                Line{FileDigest::OfText(input), 0});
  if (found == m_converted.end() || found->inputDigest != FileDigest::OfText(input)) return {};
  // A stream of its own per call, so threads share no read position.
  std::ifstream report(m_reportPath, std::ios::binary);
  std::string line;
  if (!report.seekg(static_cast<std::streamoff>(found->offset)) || !std::getline(report, line))
    return {};
  std::optional<CatalogEntry> entry = ParseCatalogEntry(line);
  // Comparing the full path rules out another package with the same digest.
  if (!entry || entry->input != input || entry->output != output || !entry->outputSha256)
    return {};
  if (ConvertsFromSha256(input) != entry->inputSha256) return {};
  if (FileDigest::Sha256OfFile(output) != entry->outputSha256) return {};
  return line + "\n";
}
