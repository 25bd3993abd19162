// "zel preview THEME": the picture of a theme on its handset's screens, and its report page; a
// converted package is drawn as it is, a Norvek package or theme folder converted first.
#pragma once

#include <string>

#include "Command.h"
#include "PackagePreview.h"

class CPreviewCommand : public CCommand {
 public:
  CLI::App* Register(CLI::App& program) override;
  int Run(const CommandContext& context) override;

  struct Options {
    std::string picture;  // empty: the package's path with ".png" for ".zip"
    std::string report;   // empty: no report page
    std::string model;    // empty: the model whose layout the skin's fields fit
    bool scale = false;   // 2x
    bool quiet = false;   // print nothing but warnings and errors
  };
  // Writes the preview of a package with the runnable tree's layouts and font, and says so;
  // prints the warnings, and an error when nothing could be written. Convert uses it too.
  static bool Write(const CommandContext& context, const std::string& package,
                    const Options& options);
  // What the preview of a package needs from the runnable tree and the options.
  static PreviewRequest RequestFor(const CommandContext& context, const std::string& package,
                                   const Options& options);

 private:
  bool WriteTheme(const CommandContext& context);

  std::string m_package;
  Options m_options;
};
