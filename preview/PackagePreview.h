// The whole preview of one converted package: read it, read its skin, find its model's screen
// layout, draw the picture and write it, and the report page when asked.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ThemeFacts.h"

struct PreviewRequest {
  std::string package;       // the converted package (zip)
  std::string picture;       // where the PNG goes
  std::string report;        // where the HTML page goes; empty for none
  std::string model;         // the model whose layout to use; empty to find it from the skin
  std::string layoutFolder;  // the folder of the layout files
  std::string fontFile;      // the font of the sample texts; empty to leave the texts out
  int scale = 1;
  // Known when the package was converted from a Norvek package here: shown on the report page.
  std::optional<ThemeFacts> facts;
  // The page as the live page of zel serve shows it: this script, from the page's own server,
  // and the download link of the package (both as the server names them); empty for neither.
  std::string liveScript;
  std::string downloadLink;
  // The state line of the page, and whether the picture is an old one (CHtmlReport::Facts).
  std::string state;
  bool stale = false;
};

class CPackagePreview {
 public:
  static constexpr size_t kMaxPackageBytes = 256u << 20;

  // The picture's path for a package: its path with ".zip" (any case) replaced by ".png", or
  // ".png" appended when it has no such extension.
  static std::string PicturePathFor(const std::string& package);

  // True when the picture (and the page) were written. On failure nothing is written: every
  // check of the input comes before the first file.
  bool Run(const PreviewRequest& request);
  // The same, keeping the picture and the page in memory instead of writing them (the picture
  // and report paths are not used).
  bool Draw(const PreviewRequest& request, std::string& png, std::string& page);

  const std::string& Error() const { return m_error; }
  // Fields that could not be drawn as the skin holds them; the picture marks them.
  const std::vector<std::string>& Warnings() const { return m_warnings; }
  // The model whose layout was used.
  const std::string& Model() const { return m_model; }

 private:
  bool Fail(const std::string& error);
  bool Make(const PreviewRequest& request, bool withPage, std::string& png, std::string& page);

  std::string m_error;
  std::vector<std::string> m_warnings;
  std::string m_model;
};
