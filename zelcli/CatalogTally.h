// The count of a catalog run as its packages end: converted, failed by error, skipped, those
// with findings, the slowest.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CatalogReport.h"

class CCatalogTally {
 public:
  static constexpr size_t kSlowest = 5;
  // Packages named in each list of the summary; the report names them all.
  static constexpr size_t kNamed = 10;

  struct Counts {
    size_t converted = 0;  // converted or checked, whatever was found in them
    size_t failed = 0;     // not converted, or not readable
    size_t skipped = 0;    // converted packages of an earlier run, left as they are
    size_t withErrors = 0;    // done, but with an error finding that was not accepted
    size_t withWarnings = 0;  // done, with warnings and no such error
    size_t Ended() const { return converted + failed + skipped; }
  };
  // A failure as it is counted: the error id (none for zel's own) and the key.
  using Failure = std::pair<std::optional<int64_t>, std::string>;
  // A package named in the summary, with what it is named for.
  struct Named {
    std::string input;
    std::string why;
  };

  // Counts a package that ended. Safe to call from several threads.
  void Add(const CatalogEntry& entry);
  Counts Now() const;
  // The failures with their numbers, by id and key.
  std::map<Failure, size_t> FailedById() const;
  // The first packages that failed, with the key of each, in the order they ended.
  std::vector<Named> FirstFailed() const;
  // The first packages with an error finding that was not accepted, with the findings' names.
  std::vector<Named> FirstWithErrors() const;
  // The slowest packages, slowest first, with their seconds.
  std::vector<std::pair<double, std::string>> Slowest() const;

 private:
  mutable std::mutex m_lock;
  Counts m_counts;
  std::map<Failure, size_t> m_failures;
  std::vector<Named> m_failed;      // at most kNamed
  std::vector<Named> m_withErrors;  // at most kNamed
  std::vector<std::pair<double, std::string>> m_slowest;  // at most kSlowest, slowest first
};
