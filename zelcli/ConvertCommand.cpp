// "zel convert": one package through ZEL, with the result in words or as JSON.
#include "ConvertCommand.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stop_token>
#include <thread>

#include "CheckCommand.h"
#include "FileDigest.h"
#include "PackagePreview.h"
#include "PreviewCommand.h"
#include "Report.h"
#include "Spinner.h"
#include "ThemeFolder.h"
#include "ZelRunner.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/Interrupt.h"

namespace {

// The folder a path lies in ("/" for a path directly below the root, "C:\\" below a drive's).
// Taken from the UTF-8 text by the platform's path rules, so that a name in any script stays as
// it is on every system.
std::string FolderOf(const std::string& path) {
  HostPath::PathParts parts = HostPath::SplitPath(path);
  return parts.drive + HostPath::WithoutTrailingSeparators(parts.folder);
}

// The package the user names, as the system resolves its path; its own name is kept, since
// the output's name comes from it.
std::string PackagePath(const std::string& path) {
  return FileSystem::RealPath(path, FileSystem::LastName::Kept).value_or(path);
}

ZelRunResult Refused(const CommandContext& context, std::string_view key) {
  ZelRunResult result;
  result.key = std::string(key);
  result.text = context.texts.Text(key);
  return result;
}

// Runs ZEL on the package; a stop asked for before or while it runs ends ZEL at once and the
// run reports kCancelled, with nothing written at the output.
ZelRunResult ConvertUnlessStopped(CZelRunner& runner, const ZelRunRequest& request,
                                  const CInterruptCatch& interrupts) {
  constexpr auto kPause = std::chrono::milliseconds(20);
  std::jthread watcher([&](std::stop_token ended) {
    std::mutex lock;
    std::condition_variable_any pause;
    std::unique_lock<std::mutex> guard(lock);
    while (!ended.stop_requested()) {
      if (interrupts.Requested()) {
        runner.Cancel();
        return;
      }
      pause.wait_for(guard, ended, kPause, [] { return false; });
    }
  });
  return runner.Run(request);
}

}  // namespace

std::string CConvertCommand::DefaultOutput(const std::string& input) {
  HostPath::PathParts parts = HostPath::SplitPath(input);
  // A name that is all extension (".hidden") is its own stem.
  const std::string& stem = parts.baseName.empty() ? parts.extension : parts.baseName;
  return parts.drive + parts.folder + stem + "-qtheme.zip";
}

CLI::App* CConvertCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "convert", "Convert a Norvek package or theme folder into a Qualcomm theme package");
  command
      ->add_option("IN", m_paths,
                   "the Norvek package (.zip) or theme folder (one that holds config.spc) and the "
                   "package to write (default: "
                   "<name>-qtheme.zip beside the input); with --output-dir, packages and folders")
      ->required();
  m_catalog.Register(*command);
  command->add_flag("-q,--quiet", m_options.quiet,
                    "print nothing but errors (a catalog: its summary only when something failed)");
  command->add_flag("--json", m_options.json, "print the result of each package as one JSON line");
  command->add_flag("--preview", m_options.preview,
                    "also draw the converted theme into a picture beside the package (.png)");
  AddAcceptOption(*command, m_options.accepted);
  command->footer(ExitCodesText());
  m_command = command;
  return command;
}

int CConvertCommand::Run(const CommandContext& context) {
  if (std::string alone = m_catalog.CatalogOptionAlone(); !alone.empty())
    return UsageError(*m_command, alone + " needs --output-dir: it is about a catalog, and a "
                                          "single package converts on its own");
  if (m_catalog.Wanted()) return m_catalog.Run(context, m_paths, m_options);
  if (m_paths.size() > 2)
    return UsageError(*m_command, "convert takes one package and its output; more packages need "
                                  "--output-dir");
  const bool quiet = m_options.quiet;
  const bool json = m_options.json;
  // Caught from here on, so that a stop at any point leaves nothing behind.
  CInterruptCatch interrupts;
  std::string input = PackagePath(m_paths[0]);
  std::string output = m_paths.size() < 2 ? DefaultOutput(input) : PackagePath(m_paths[1]);

  ZelRunResult result;
  PackageCheckResult check;
  std::string about;
  CThemeFolder theme;
  std::string package;
  if (!PackageOf(input, theme, package)) {
    result = Refused(context, ZelMessage::kThemeFolderNotPacked);
    about = theme.Error();
  } else if (!FileSystem::IsFolder(FolderOf(output))) {
    result = Refused(context, ZelMessage::kOutputFolderMissing);
    about = FolderOf(output);
  } else if (WouldChangeInput(input, output)) {
    result = Refused(context, ZelMessage::kOutputOverwritesInput);
    about = input + ", " + output;
  } else {
    // What ZEL would say of a package it cannot read, it says itself below.
    check = CheckPackage(context, package);
    if (!json) PrintFindings(stderr, check, !quiet, input);
    CSpinner spinner(!quiet && !json, "converting " + HostPath::FileNameOf(input));
    CZelRunner runner(context.tree, context.texts);
    result = ConvertUnlessStopped(runner, {package, output, [&spinner] { spinner.Turn(); }, {}},
                                  interrupts);
    // A Ctrl-C on a terminal reaches ZEL too, which then ends without its last line.
    if (!result.converted && interrupts.Requested()) {
      result.id.reset();
      result.compilerLog.clear();
      result.key = std::string(ZelMessage::kCancelled);
      result.text = context.texts.Text(result.key);
    }
    if (result.key == ZelMessage::kOutputNotWritten) about = output;
  }

  CatalogEntry entry;
  entry.input = input;
  entry.inputSha256 = FileDigest::Sha256OfFile(package.empty() ? input : package).value_or("");
  entry.outcome = result.converted ? CatalogEntry::Outcome::Converted : CatalogEntry::Outcome::Failed;
  if (result.converted) {
    entry.output = output;
    entry.outputSha256 = FileDigest::Sha256OfFile(output);
  }
  entry.id = result.id;
  entry.key = result.key;
  entry.text = result.text;
  entry.seconds = result.seconds;
  PutFindings(entry, check, m_options.accepted);
  const bool stopped = result.key == ZelMessage::kCancelled;

  // A converted package is drawn when asked; a picture that cannot be made fails the command.
  bool pictured = true;
  CPreviewCommand::Options quietly;
  quietly.quiet = true;
  if (json) {
    if (m_options.preview) {
      pictured = result.converted && CPreviewCommand::Write(context, output, quietly);
      if (pictured) entry.preview = CPackagePreview::PicturePathFor(output);
      else entry.previewWarnings.push_back(context.texts.Text(ZelMessage::kPreviewFailed));
    }
    std::fputs(CatalogEntryLine(entry).c_str(), stdout);
  } else if (!result.converted) {
    PrintError(context.texts, result.id, result.key, about);
    if (!result.compilerLog.empty()) std::fputs(result.compilerLog.c_str(), stderr);
  } else {
    if (!quiet) {
      std::printf("zel: converted %s into %s in %.2f s\n", input.c_str(), output.c_str(),
                  result.seconds);
    }
    std::vector<std::string> errors = entry.UnacceptedErrors();
    if (!errors.empty()) {
      std::string names;
      for (const std::string& name : errors) names += (names.empty() ? "" : ", ") + name;
      std::fflush(stdout);
      PrintError(context.texts, std::nullopt, ZelMessage::kErrorsNotAccepted, names);
    }
    if (m_options.preview) {
      pictured =
          CPreviewCommand::Write(context, output, quiet ? quietly : CPreviewCommand::Options{});
    }
  }
  if (stopped) return ExitStopped;
  if (!pictured) return ExitFailed;
  return ExitCodeOf(entry);
}
