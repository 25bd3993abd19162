// The report page of a converted package: one self-contained HTML file with the preview, the
// package's entries, the text of each content descriptor and a table of the skin's fields.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ImageCache.h"
#include "OutputPackage.h"
#include "PreviewRenderer.h"
#include "Skin.h"
#include "ThemeFacts.h"

class CHtmlReport {
 public:
  struct Facts {
    std::string packageName;
    std::string model;
    std::string previewPng;  // empty when there is no picture
    std::vector<std::string> warnings;
    // The Norvek theme behind the package, when known: its texts, scheme and findings.
    std::optional<ThemeFacts> theme;
    // The skin fields that the model's tag file fills from colour lines, with their lines.
    std::map<std::string, std::vector<int32_t>> colourLines;
    // The fields drawn in the handset's own colour.
    std::vector<CPreviewRenderer::OwnColourField> ownColours;
    // For the live page of zel serve: a script of the page's own server, and the link that
    // downloads the package; empty for the page written to a file, which runs no script.
    std::string liveScript;
    std::string downloadLink;
    // A line on the state of the page (when and how it was made), and whether the picture is
    // an old one, from before a change that did not convert: it is then shown faded.
    std::string state;
    bool stale = false;
  };

  // The text with every character that HTML gives a meaning escaped.
  static std::string Escape(std::string_view text);

  // The page. Every text from the package is escaped and every image is a PNG encoded here
  // from decoded pixels, inline as a data URI; the page loads nothing and runs no script but
  // the live script when one is named. The header gives the title, author, version and model;
  // each colour field names the .col lines it comes from. The
  // images are decoded through the cache, so that those the picture drew are not decoded again.
  static std::string Build(const Facts& facts, const COutputPackage& package,
                           const COutputPackage::Entry& skinEntry, const CSkin& skin,
                           CImageCache& images);
};
