// The live page of one theme on 127.0.0.1: converted again on every change of its files, and
// pushed to the open pages as server-sent events.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Command.h"
#include "PackagePreview.h"

namespace httplib {
class Server;
}

// What it serves is only what it made: the page, its script, the event stream and the
// converted package, at fixed addresses; no part of a request's path names a file. It answers
// only on the loopback address, only to a Host header of that address (a page of another site
// that a DNS name leads to 127.0.0.1 sends its own name, and is refused), and only to a
// request that carries the token, in the address (which then sets a cookie for the page's
// later requests) or in that cookie. Anything else gets 403; an unknown address 404.
//
// One thread watches the theme's files by their names, sizes, times and, for files written in
// the last seconds, their bytes (a second save within one second keeps the time), and
// converts the theme after every change: one conversion at a time, and when the files change
// again while one runs, its result is dropped and the newest files converted.
class CServeServer {
 public:
  CServeServer(const CommandContext& context, std::string theme, PreviewRequest drawing);
  // Stops and removes the temporary folder.
  ~CServeServer();
  CServeServer(const CServeServer&) = delete;
  CServeServer& operator=(const CServeServer&) = delete;

  // Binds 127.0.0.1 at the port (0: a free one) and starts serving and watching; false with
  // the reason in Error().
  bool Start(int port);
  // The address to open, with the token.
  std::string Address() const;
  // Ends every connection, the watching and a conversion that runs; waits for them.
  void Stop();
  const std::string& Error() const { return m_error; }

  // The Content-Disposition of the package download under the file's name: an ASCII name in
  // filename= with every byte that could break the header replaced by "_", and the whole name
  // in UTF-8 percent-encoded in filename*=.
  static std::string Attachment(const std::string& name);

  // How long the watcher waits between two looks at the files.
  static constexpr int kPollMilliseconds = 100;
  // The threads that answer requests, and the most of a request's body that is read.
  static constexpr size_t kThreads = 24;
  static constexpr size_t kMaxRequestBody = 4096;

 private:
  struct Published {
    uint64_t version = 0;
    std::string page;
    std::string package;  // the bytes of the last converted package
    std::string packageName;
  };

  void Route();
  void Watch();
  void ConvertOnce();
  std::string Fingerprint();
  void Publish(std::string page, std::optional<std::string> package);

  const CommandContext& m_context;
  std::string m_theme;
  PreviewRequest m_drawing;
  std::string m_token;
  int m_port = 0;
  std::string m_error;
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_listener;
  std::thread m_watcher;
  std::atomic<bool> m_stopping{false};

  // The fingerprints of files read for their bytes: path, then its time, and its size and
  // digest as "SIZE:DIGEST".
  std::map<std::string, std::pair<std::string, std::string>> m_digests;

  mutable std::mutex m_lock;  // guards m_published
  std::condition_variable m_changed;
  Published m_published;
  std::optional<std::string> m_lastGoodPackage;  // where the last good package lies
  class CWork;
  std::unique_ptr<CWork> m_work;
};
