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
#include "PackagePreview.h"
#include "PreviewCommand.h"
#include "Report.h"
#include "Spinner.h"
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
  CLI::App* command =
      program.add_subcommand("convert", "Convert a Norvek package into a Qualcomm theme package");
  command
      ->add_option("paths", m_paths,
                   "the Norvek package (.zip) and the package to write (default: "
                   "<name>-qtheme.zip beside the input); with --output-dir, packages and folders")
      ->required();
  m_catalog.Register(*command);
  command->add_flag("-q,--quiet", m_quiet, "print nothing but errors");
  command->add_flag("--json", m_json, "print the result as one JSON object");
  command->add_flag("--preview", m_preview,
                    "also draw the converted theme into a picture beside the package (.png)");
  command->footer(
      "Exit codes: 0 converted, 1 not converted, 2 the command line is not understood.");
  return command;
}

int CConvertCommand::Run(const CommandContext& context) {
  if (m_catalog.Wanted()) return m_catalog.Run(context, m_paths, m_quiet, m_json, m_preview);
  if (m_paths.size() > 2) {
    std::fputs(
        "zel: error: convert takes one package and its output; more packages need "
        "--output-dir\n",
        stderr);
    return ExitUsage;
  }
  // Caught from here on, so that a stop at any point leaves nothing behind.
  CInterruptCatch interrupts;
  std::string input = PackagePath(m_paths[0]);
  std::string output = m_paths.size() < 2 ? DefaultOutput(input) : PackagePath(m_paths[1]);

  ZelRunResult result;
  PackageCheckResult check;
  std::string about;
  if (!FileSystem::IsFolder(FolderOf(output))) {
    result = Refused(context, ZelMessage::kOutputFolderMissing);
    about = FolderOf(output);
  } else if (FileSystem::IsSameFile(input, output)) {
    result = Refused(context, ZelMessage::kOutputOverwritesInput);
    about = input + ", " + output;
  } else {
    // What ZEL would say of a package it cannot read, it says itself below.
    check = CheckPackage(context, input);
    if (!m_json) PrintFindings(stderr, check, !m_quiet);
    CSpinner spinner(!m_quiet && !m_json, "converting " + HostPath::FileNameOf(input));
    CZelRunner runner(context.tree, context.texts);
    result = ConvertUnlessStopped(runner, {input, output, [&spinner] { spinner.Turn(); }, {}},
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

  // A converted package is drawn when asked; a picture that cannot be made fails the command.
  bool pictured = true;
  CPreviewCommand::Options quietly;
  quietly.quiet = true;
  if (m_json) {
    nlohmann::ordered_json object = ConversionJson(input, output, result);
    object["findings"] = FindingsJson(check);
    if (m_preview) {
      pictured = result.converted && CPreviewCommand::Write(context, output, quietly);
      object["preview"] = pictured ? nlohmann::ordered_json(CPackagePreview::PicturePathFor(output))
                                   : nlohmann::ordered_json();
    }
    std::fputs(JsonLine(object).c_str(), stdout);
  } else if (!result.converted) {
    PrintError(context.texts, result.id, result.key, about);
    if (!result.compilerLog.empty()) std::fputs(result.compilerLog.c_str(), stderr);
  } else {
    if (!m_quiet) {
      std::printf("zel: converted %s into %s in %.2f s\n", input.c_str(), output.c_str(),
                  result.seconds);
    }
    if (m_preview) {
      pictured =
          CPreviewCommand::Write(context, output, m_quiet ? quietly : CPreviewCommand::Options{});
    }
  }
  return result.converted && pictured ? ExitSuccess : ExitFailed;
}
