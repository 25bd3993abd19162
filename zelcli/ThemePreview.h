// A theme (a Norvek package or a theme folder) checked, converted and drawn in a private
// temporary folder, without writing anything beside it: what zel preview and zel serve show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Command.h"
#include "PackageCheck.h"
#include "PackagePreview.h"
#include "ZelRunner.h"

struct ThemePreviewResult {
  // The theme could be packed and checked; findings hold what the check says.
  PackageCheckResult check;
  ZelRunResult run;     // the conversion; run.converted says whether it converted
  ThemeFacts facts;     // the theme's texts, scheme and findings, read where ZEL unpacked it
  std::string package;  // the converted package, until the next Run
  // The picture and the report page, when it converted and could be drawn.
  bool drawn = false;
  std::string png;
  std::string page;
  std::string model;
  std::vector<std::string> warnings;
  std::string error;  // why it was not drawn: the packing, ZEL's text or the preview's error
};

class CThemePreview {
 public:
  explicit CThemePreview(const CommandContext& context);
  // Removes the temporary folder with the converted package.
  ~CThemePreview();
  CThemePreview(const CThemePreview&) = delete;
  CThemePreview& operator=(const CThemePreview&) = delete;

  // Whether the path is a theme this class converts first: a theme folder, or a zip that holds
  // the description file at its top (a Norvek package, not a converted one).
  static bool IsTheme(const std::string& path);

  // Packs a theme folder as a zip of it would be (ThemeFolder.h), converts it into the
  // private folder, reads its facts and findings and draws it with the request's layout
  // choice, scale and font (its package, picture and report are not used); liveScript and
  // downloadLink go to the page. One run at a time.
  ThemePreviewResult Run(const std::string& theme, const PreviewRequest& options);
  // Ends a run at once from another thread.
  void Cancel() { m_runner.Cancel(); }

 private:
  const CommandContext& m_context;
  CZelRunner m_runner;
  std::optional<std::string> m_temp;
};
