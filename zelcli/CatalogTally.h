// The count of a catalog run as its packages end: converted, failed by error, the slowest.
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

  struct Counts {
    size_t converted = 0;
    size_t failed = 0;
  };
  // A failure as it is counted: the error id (none for zel's own) and the key.
  using Failure = std::pair<std::optional<int64_t>, std::string>;

  // Counts a package that ended. Safe to call from several threads.
  void Add(const CatalogEntry& entry);
  Counts Now() const;
  // The failures with their numbers, by id and key.
  std::map<Failure, size_t> FailedById() const;
  // The slowest packages, slowest first, with their seconds.
  std::vector<std::pair<double, std::string>> Slowest() const;

 private:
  mutable std::mutex m_lock;
  Counts m_counts;
  std::map<Failure, size_t> m_failures;
  std::vector<std::pair<double, std::string>> m_slowest;  // at most kSlowest, slowest first
};
