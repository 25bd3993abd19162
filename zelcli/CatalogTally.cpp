// Counting the packages of a catalog run in memory that does not grow with the catalog.
#include "CatalogTally.h"

#include <algorithm>

namespace {

// Keeps running totals of a catalog as worker threads hand in finished packages, with lists cut to
// a fixed length. Add sorts an entry by its outcome into the counters, names the first few problem
// packages and keeps the slowest ones. One mutex guards all of it, and the reading methods return
// copies, so callers can go through a result while other threads still add.
void NameIfRoom(std::vector<CCatalogTally::Named>& list, CCatalogTally::Named named) {
  if (list.size() < CCatalogTally::kNamed) list.push_back(std::move(named));
}

}  // namespace

void CCatalogTally::Add(const CatalogEntry& entry) {
  std::lock_guard<std::mutex> guard(m_lock);
  using Outcome = CatalogEntry::Outcome;
  // Returns before the timing part, so skipped packages never appear among the slowest.
  if (entry.outcome == Outcome::Skipped) {
    ++m_counts.skipped;
    return;
  }
  if (entry.outcome == Outcome::Converted || entry.outcome == Outcome::Checked) {
    ++m_counts.converted;
    std::vector<std::string> errors = entry.UnacceptedErrors();
    // Unaccepted errors take precedence: a package with both errors and warnings counts under
    // withErrors alone.
    if (!errors.empty()) {
      ++m_counts.withErrors;
      std::string names;
      for (const std::string& name : errors) names += (names.empty() ? "" : ", ") + name;
      NameIfRoom(m_withErrors, {entry.input, names});
    } else if (entry.Count("warning") > 0) {
      ++m_counts.withWarnings;
    }
  } else {
    ++m_counts.failed;
    ++m_failures[{entry.id, entry.key}];
    NameIfRoom(m_failed, {entry.input, entry.key});
  }
  auto slower = [](const auto& a, const auto& b) { return a.first > b.first; };
  // The list runs downwards, hence the reversed comparison. An equal time goes behind those
  // already there: 7 into 9, 7, 3 lands at index 2.
  auto at = std::upper_bound(m_slowest.begin(), m_slowest.end(),
                             std::make_pair(entry.seconds, std::string()), slower);
  // With five slower or equal packages ahead, the new one has no place.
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

std::vector<CCatalogTally::Named> CCatalogTally::FirstFailed() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_failed;
}

std::vector<CCatalogTally::Named> CCatalogTally::FirstWithErrors() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_withErrors;
}

std::vector<std::pair<double, std::string>> CCatalogTally::Slowest() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_slowest;
}
