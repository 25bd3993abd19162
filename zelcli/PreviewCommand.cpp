// "zel preview": draws a converted package through the preview library.
#include "PreviewCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "CheckCommand.h"
#include "ConvertCommand.h"
#include "Report.h"
#include "SampleFont.h"
#include "StagedOutput.h"
#include "ThemeFolder.h"
#include "ThemePreview.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"

namespace {

// Written beside its final name and put there whole, so that a stop leaves no partial file.
bool WriteStaged(const std::string& path, const std::string& bytes) {
  CStagedOutput staged(path);
  // The order matters: each step runs only if the one before succeeded, so nothing is published
  // under the final name after a failed write.
  return staged.Made() && CFile::WriteWhole(staged.Path(), bytes) && staged.Publish();
}

}  // namespace

// The options are bound to the members by reference and filled when the command line is parsed,
// after this method has returned. The command object must therefore outlive the parsing, and Run
// must come after it.
CLI::App* CPreviewCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "preview",
      "Draw a theme on its handset's screens, and write its report page; a Norvek package or "
      "theme folder is converted first in a private temporary folder");
  command
      ->add_option("package", m_package,
                   "the converted package (.zip), or a Norvek package (.zip) or theme folder "
                   "(one that holds config.spc) to convert and draw")
      ->required();
  command->add_option("-o,--output", m_options.picture,
                      "the picture to write (default: the package's name with .png; for a theme, "
                      "<name>-qtheme.png beside it)");
  command->add_option("--model", m_options.model,
                      "the handset model whose screens to draw (default: found from the skin)");
  command->add_option("--html", m_options.report,
                      "also write a report page: one HTML file with everything inline");
  command->add_flag("--scale", m_options.scale, "draw the screens at twice their size");
  command->add_flag("-q,--quiet", m_options.quiet, "print nothing but warnings and errors");
  command->footer("Exit codes: 0 written, 1 not written, 2 the command line is not understood.");
  return command;
}

// Both paths report their own errors and return a plain bool, so the exit code is chosen here
// alone. Write is static and gets the package and options as arguments, which lets another command
// use it without a CPreviewCommand.
int CPreviewCommand::Run(const CommandContext& context) {
  if (CThemePreview::IsTheme(m_package)) return WriteTheme(context) ? ExitSuccess : ExitFailed;
  return Write(context, m_package, m_options) ? ExitSuccess : ExitFailed;
}

// A theme is converted into a private temporary folder first; only the picture (and the page)
// are written, beside the theme as the converted package's would be. Neither may be the theme
// or lie in its folder: the theme is only read.
bool CPreviewCommand::WriteTheme(const CommandContext& context) {
  // Declared first and so destroyed last: it stays in place until the preview object below is
  // gone, on the early returns too.
  CInterruptCatch interrupts;
  // Falls back to the path as typed when it cannot be resolved, so that a later step can report on
  // it by name.
  const std::string theme =
      FileSystem::RealPath(m_package, FileSystem::LastName::Kept).value_or(m_package);
  PreviewRequest request = RequestFor(context, theme, m_options);
  // RequestFor derives the picture's name from the path it is given, here the theme itself.
  // Without a chosen name it is replaced by the one the converted package would lead to, so the
  // theme "a.zip" gives "a-qtheme.png". This has to precede the check below, which must see the
  // final path.
  if (m_options.picture.empty())
    request.picture = CPackagePreview::PicturePathFor(CConvertCommand::DefaultOutput(theme));
  // Checked before the conversion starts, so a refused output path costs no work and leaves
  // nothing written. An empty path means that no report page was asked for.
  for (const std::string& written : {request.picture, request.report}) {
    if (written.empty()) continue;
    if (WouldChangeInput(theme, written)) {
      PrintError(context.texts, std::nullopt, ZelMessage::kOutputOverwritesInput,
                 theme + ", " + written);
      return false;
    }
  }
  CThemePreview preview(context);
  ThemePreviewResult result = preview.Run(theme, request);
  // Findings and warnings are printed before the result is tested, because they may explain why
  // nothing was drawn.
  PrintFindings(stderr, result.check, !m_options.quiet, theme);
  for (const std::string& warning : result.warnings) {
    std::fprintf(stderr, "zel: warning: %s\n", warning.c_str());
  }
  if (!result.drawn) {
    PrintError(context.texts, std::nullopt, ZelMessage::kPreviewFailed,
               theme + ": " + result.error);
    return false;
  }
  // Pairs of pointers spare a copy of the picture and page bytes. The picture goes first, so when
  // the page cannot be written the picture is already in place although the command fails.
  for (const auto& [path, bytes] :
       {std::pair{&request.picture, &result.png}, std::pair{&request.report, &result.page}}) {
    if (!path->empty() && !WriteStaged(*path, *bytes)) {
      PrintError(context.texts, std::nullopt, ZelMessage::kPreviewFailed, "cannot write " + *path);
      return false;
    }
  }
  // Quiet drops these lines on standard output; errors and warnings above went to standard error
  // regardless.
  if (!m_options.quiet) {
    std::printf("zel: wrote the preview of %s (%s) to %s\n", theme.c_str(), result.model.c_str(),
                request.picture.c_str());
    if (!request.report.empty()) {
      std::printf("zel: wrote the report page to %s\n", request.report.c_str());
    }
  }
  return true;
}

PreviewRequest CPreviewCommand::RequestFor(const CommandContext& context,
                                           const std::string& package, const Options& options) {
  PreviewRequest request;
  // The default picture path below is built from this resolved path, not from the text the user
  // typed.
  request.package = FileSystem::RealPath(package, FileSystem::LastName::Kept).value_or(package);
  request.picture =
      options.picture.empty() ? CPackagePreview::PicturePathFor(request.package) : options.picture;
  request.report = options.report;
  request.model = options.model;
  request.layoutFolder = context.tree.ConvTagFolder();
  request.fontFile = CSampleFont::FindFile(context.tree.Folder());
  // The flag becomes a factor: 2 with --scale, 1 without.
  request.scale = options.scale ? 2 : 1;
  return request;
}

bool CPreviewCommand::Write(const CommandContext& context, const std::string& package,
                            const Options& options) {
  const PreviewRequest request = RequestFor(context, package, options);
  for (const std::string& written : {request.picture, request.report}) {
    // The two paths are compared as files, not as text, since one file can be reached by different
    // spellings. This has to come before Run, which writes the outputs itself here, unlike the
    // theme path with its staged writes.
    if (!written.empty() && FileSystem::IsSameFile(request.package, written)) {
      PrintError(context.texts, std::nullopt, ZelMessage::kOutputOverwritesInput,
                 request.package + ", " + written);
      return false;
    }
  }
  CPackagePreview preview;
  const bool written = preview.Run(request);
  // Printed whether or not the run succeeded, so warnings that came before a failure are not lost.
  for (const std::string& warning : preview.Warnings()) {
    std::fprintf(stderr, "zel: warning: %s\n", warning.c_str());
  }
  if (!written) {
    PrintError(context.texts, std::nullopt, ZelMessage::kPreviewFailed, preview.Error());
    return false;
  }
  if (!options.quiet) {
    std::printf("zel: wrote the preview of %s (%s) to %s\n", request.package.c_str(),
                preview.Model().c_str(), request.picture.c_str());
    if (!request.report.empty()) {
      std::printf("zel: wrote the report page to %s\n", request.report.c_str());
    }
  }
  return true;
}
