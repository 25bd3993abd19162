// The report page of a converted package: one self-contained HTML file with the preview, the
// package's entries, the text of each content descriptor and a table of the skin's fields.
#pragma once

#include <string>
#include <vector>

#include "ImageCache.h"
#include "OutputPackage.h"
#include "Skin.h"

class CHtmlReport {
 public:
  struct Facts {
    std::string packageName;
    std::string model;
    std::string previewPng;  // empty when there is no picture
    std::vector<std::string> warnings;
  };

  // The page. Every text from the package is escaped and every image is a PNG encoded here
  // from decoded pixels, inline as a data URI; the page loads nothing and runs no script. The
  // images are decoded through the cache, so that those the picture drew are not decoded again.
  static std::string Build(const Facts& facts, const COutputPackage& package,
                           const COutputPackage::Entry& skinEntry, const CSkin& skin,
                           CImageCache& images);
};
