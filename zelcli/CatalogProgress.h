// The progress bar of a catalog run on a terminal: done, failed, rate and time left.
#pragma once

#include <cstddef>
#include <string>

class CCatalogProgress {
 public:
  // Draws on standard error only when it is a terminal and drawing is wanted.
  CCatalogProgress(bool wanted, size_t total);
  // Clears the bar, so that what follows starts on a clean line.
  ~CCatalogProgress();
  CCatalogProgress(const CCatalogProgress&) = delete;
  CCatalogProgress& operator=(const CCatalogProgress&) = delete;

  void Draw(size_t done, size_t failed, double seconds);

  // The bar as text: "[#####---------------]  50/200  3 failed  12.5/s  0:12 left".
  static std::string Line(size_t done, size_t failed, size_t total, double seconds);

 private:
  bool m_drawing;
  size_t m_total;
};
