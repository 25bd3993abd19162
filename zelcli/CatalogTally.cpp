// Counting the packages of a catalog run in memory that does not grow with the catalog.
#include "CatalogTally.h"

#include <algorithm>

void CCatalogTally::Add(const CatalogEntry& entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (entry.converted) {
    ++m_counts.converted;
  } else {
    ++m_counts.failed;
    // Failures are grouped by id and key, so the map grows with the kinds of failure and not with
    // the packages.
    ++m_failures[{entry.id, entry.key}];
  }
  auto slower = [](const auto& a, const auto& b) { return a.first > b.first; };
  // The list runs from slowest to quickest, hence the reversed comparison. An equal time lands
  // after those already there, so the earlier package keeps its place.
  auto at = std::upper_bound(m_slowest.begin(), m_slowest.end(),
                             std::make_pair(entry.seconds, std::string()), slower);
  // A position past the limit is possible only when the list is full of packages at least as slow.
  if (at - m_slowest.begin() >= static_cast<long>(kSlowest)) return;
  m_slowest.insert(at, {entry.seconds, entry.input});
  if (m_slowest.size() > kSlowest) m_slowest.pop_back();
}

CCatalogTally::Counts CCatalogTally::Now() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_counts;
}

std::map<CCatalogTally::Failure, size_t> CCatalogTally::FailedById() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_failures;
}

std::vector<std::pair<double, std::string>> CCatalogTally::Slowest() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_slowest;
}
