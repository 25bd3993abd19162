// "zel serve": starts the live page and serves it until Ctrl+C.
#include "ServeCommand.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <thread>

#include "PreviewCommand.h"
#include "Report.h"
#include "ServeServer.h"
#include "ThemeFolder.h"
#include "ThemePreview.h"
#include "platform/FileSystem.h"
#include "platform/Interrupt.h"
#include "platform/WebBrowser.h"

// Binds the command line to the members, then serves the theme until an interrupt. Run reads what
// the parser stored through Register, so it must come after the parsing. It resolves and checks
// the path, starts CServeServer, and then only sleeps and polls, since the server listens and
// watches on threads of its own. A failure before the serving begins returns ExitFailed.
CLI::App* CServeCommand::Register(CLI::App& program) {
  CLI::App* command = program.add_subcommand(
      "serve",
      "Serve a live page of a theme on this computer: its screens, findings, texts, colours "
      "and output, converted and redrawn whenever a file of the theme changes");
  command
      ->add_option("theme", m_theme,
                   "the theme folder (one that holds config.spc) or Norvek package (.zip)")
      ->required();
  // The range applies only to a port that is given; without the option m_port stays 0, which Start
  // takes as a free port.
  command->add_option("--port", m_port, "the port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(1, 65535));
  command->add_flag("--open", m_open, "open the page in the web browser");
  command->add_option("--model", m_model,
                      "the handset model whose screens to draw (default: found from the skin)");
  command->add_flag("--scale", m_scale, "draw the screens at twice their size");
  command->footer(
      "The page answers only on 127.0.0.1, only at the printed address with its token, and "
      "serves nothing but what zel made. Ctrl+C stops it and removes its temporary folder.\n"
      "Exit codes: 0 stopped, 1 not started, 2 the command line is not understood.");
  return command;
}

int CServeCommand::Run(const CommandContext& context) {
  // Declared before the server, so it is destroyed after it and still exists while the server
  // shuts down.
  CInterruptCatch interrupts;
  // A link to the theme is followed once here, so that the watcher looks at the theme itself.
  const std::string theme =
      FileSystem::RealPath(m_theme, FileSystem::LastName::Followed).value_or(m_theme);
  if (!FileSystem::Exists(theme)) {
    PrintError(context.texts, std::nullopt, ZelMessage::kInputNotFound, theme);
    return ExitFailed;
  }
  // Only a theme is watched: a catalog folder, or a converted package, is not one.
  if (!CThemePreview::IsTheme(theme)) {
    PrintError(context.texts, std::nullopt, ZelMessage::kNotATheme, theme);
    return ExitFailed;
  }
  CPreviewCommand::Options options;
  options.model = m_model;
  options.scale = m_scale;
  CServeServer server(context, theme, CPreviewCommand::RequestFor(context, theme, options));
  if (!server.Start(m_port)) {
    std::fprintf(stderr, "zel: error: %s\n", server.Error().c_str());
    return ExitFailed;
  }
  std::printf("zel: serving %s at %s\nzel: the page redraws on every save; Ctrl+C stops\n",
              theme.c_str(), server.Address().c_str());
  // Output to a pipe is usually held in a buffer, and without the flush a reader might not see the
  // address while the loop below waits.
  std::fflush(stdout);
  // A browser that does not open is only a warning, as the printed address still works.
  if (m_open && !WebBrowser::Open(server.Address()))
    std::fprintf(stderr, "zel: warning: no web browser could be opened\n");
  while (!interrupts.Requested()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Joins the server's threads before "stopped" is printed. The destructor calls Stop again, which
  // then returns at once.
  server.Stop();
  std::printf("zel: stopped\n");
  return ExitSuccess;
}
