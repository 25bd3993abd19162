// Serving the live page of a theme: the routes, the admission rule, the watcher and the events.
#include "ServeServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "FileDigest.h"
#include "HtmlReport.h"
#include "ServeAdmission.h"
#include "ThemePreview.h"
#include "platform/BoundedFile.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/RandomSource.h"

namespace {

// Fetches the page again on every event and puts its body in place of the shown one, so the
// page changes without a reload and keeps its scroll position.
constexpr const char* kLiveScript = R"JS(// zel serve: redraws the page on every conversion.
(function () {
  window.zelEvents = [];
  var source = new EventSource("events");
  source.addEventListener("update", function (event) {
    var received = Date.now();
    fetch("page", {cache: "no-store", credentials: "same-origin"})
      .then(function (response) { return response.text(); })
      .then(function (html) {
        var next = new DOMParser().parseFromString(html, "text/html");
        var y = window.scrollY;
        document.body.replaceWith(document.adoptNode(next.body));
        document.title = next.title;
        window.scrollTo(0, y);
        document.documentElement.setAttribute("data-version", event.data);
        window.zelEvents.push({version: Number(event.data), received: received,
                               drawn: Date.now()});
      });
  });
})();
)JS";

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string Clock() {
  std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
  return text;
}

std::string WaitingPage(const std::string& theme) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "script-src 'self'; connect-src 'self'\">\n<title>" +
         CHtmlReport::Escape(theme) +
         " - ZEL preview</title>\n<script src=\"live.js\" defer>"
         "</script>\n</head>\n<body>\n<h1>" +
         CHtmlReport::Escape(theme) +
         "</h1>\n<p id=\"state\">converting&hellip;</p>\n</body>\n"
         "</html>\n";
}

// A theme that never converted: what ZEL said and what the check found.
std::string FailedPage(const std::string& theme, const ThemePreviewResult& result) {
  std::string page = WaitingPage(theme);
  std::string body = "<p id=\"state\" class=\"stale\">" + CHtmlReport::Escape(theme) +
                     " does not convert (" + Clock() + "): " + CHtmlReport::Escape(result.error) +
                     "</p>\n<h2>Findings</h2>\n<ul "
                     "id=\"findings\">\n";
  for (const std::string& finding : result.facts.findings)
    body += "<li>" + CHtmlReport::Escape(finding) + "</li>\n";
  body += "</ul>\n";
  const std::string waiting = "<p id=\"state\">converting&hellip;</p>\n";
  page.replace(page.find(waiting), waiting.size(), body);
  return page;
}

}  // namespace

// The conversions, owned apart from the server so that Stop can end one that runs.
class CServeServer::CWork {
 public:
  explicit CWork(const CommandContext& context) : preview(context) {}
  CThemePreview preview;
};

std::string CServeServer::Attachment(const std::string& name) {
  std::string plain, encoded;
  for (unsigned char c : name) {
    // A quote, a backslash, a control byte, a byte of a longer UTF-8 character and a percent
    // sign (which some browsers decode there) never reach the quoted name.
    plain += c < 0x20 || c > 0x7e || c == '"' || c == '\\' || c == '%' ? '_' : static_cast<char>(c);
    const bool attrChar =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (attrChar) {
      encoded += static_cast<char>(c);
    } else {
      static const char kDigits[] = "0123456789ABCDEF";
      encoded += '%';
      encoded += kDigits[c >> 4];
      encoded += kDigits[c & 15];
    }
  }
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

CServeServer::CServeServer(const CommandContext& context, std::string theme, PreviewRequest drawing)
    : m_context(context),
      m_theme(std::move(theme)),
      m_drawing(std::move(drawing)),
      m_server(std::make_unique<httplib::Server>()),
      m_work(std::make_unique<CWork>(context)) {
  m_drawing.liveScript = "live.js";
  m_drawing.downloadLink = "package.zip";
  m_published.page = WaitingPage(HostPath::FileNameOf(m_theme));
}

CServeServer::~CServeServer() { Stop(); }

bool CServeServer::Start(int port) {
  std::optional<std::string> secret = RandomSource::Bytes(16);
  if (!secret) {
    m_error = "no random token can be made";
    return false;
  }
  m_token = Hex(*secret);
  // Every open page holds one thread with its event stream; the pool leaves room for a few
  // pages and the requests beside them. Only GETs are served, so no body is ever wanted.
  m_server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  m_server->set_payload_max_length(kMaxRequestBody);
  Route();
  m_port = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                     : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
  if (m_port <= 0) {
    m_error = "cannot listen on 127.0.0.1" + (port ? ":" + std::to_string(port) : "");
    return false;
  }
  m_listener = std::thread([this] { m_server->listen_after_bind(); });
  m_watcher = std::thread([this] { Watch(); });
  return true;
}

std::string CServeServer::Address() const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/?token=" + m_token;
}

void CServeServer::Stop() {
  {
    // Set under the lock, so that a stream or the watcher that has just found the flag unset
    // is already waiting when the notice comes, and wakes at once.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_stopping.exchange(true)) return;
  }
  m_work->preview.Cancel();
  m_changed.notify_all();
  m_server->stop();
  if (m_listener.joinable()) m_listener.join();
  if (m_watcher.joinable()) m_watcher.join();
  m_work.reset();
}

void CServeServer::Route() {
  using httplib::Request;
  using httplib::Response;
  m_server->set_pre_routing_handler([this](const Request& request, Response& response) {
    const ServeAdmission::Verdict verdict = ServeAdmission::Judge(
        request.get_header_value("Host"), request.get_header_value("Cookie"),
        request.get_param_value("token"), m_token, m_port);
    if (!verdict.admitted) {
      response.status = 403;
      response.set_content("403 forbidden: open the address zel serve printed\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (verdict.setCookie) {
      response.set_header("Set-Cookie", std::string(ServeAdmission::kCookie) + "=" + m_token +
                                            "; Path=/; HttpOnly; SameSite=Strict");
    }
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto page = [this](const Request&, Response& response) {
    std::lock_guard<std::mutex> guard(m_lock);
    response.set_content(m_published.page, "text/html; charset=utf-8");
  };
  m_server->Get("/", page);
  m_server->Get("/page", page);
  m_server->Get("/live.js", [](const Request&, Response& response) {
    response.set_content(kLiveScript, "text/javascript; charset=utf-8");
  });
  m_server->Get("/package.zip", [this](const Request&, Response& response) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_published.package.empty()) {
      response.status = 404;
      return;
    }
    response.set_header("Content-Disposition", Attachment(m_published.packageName));
    response.set_content(m_published.package, "application/zip");
  });
  m_server->Get("/events", [this](const Request&, Response& response) {
    auto seen = std::make_shared<uint64_t>(0);
    response.set_chunked_content_provider(
        "text/event-stream", [this, seen](size_t, httplib::DataSink& sink) {
          std::unique_lock<std::mutex> guard(m_lock);
          // A comment now and then finds a closed page; a stop ends the stream.
          m_changed.wait_for(guard, std::chrono::seconds(10),
                             [&] { return m_stopping || m_published.version != *seen; });
          if (m_stopping) return false;
          std::string message = ": still here\n\n";
          if (m_published.version != *seen) {
            *seen = m_published.version;
            message = "event: update\ndata: " + std::to_string(*seen) + "\n\n";
          }
          guard.unlock();
          return sink.write(message.data(), message.size());
        });
  });
}

// Names, sizes and times of every file; the bytes of those written in the last seconds.
std::string CServeServer::Fingerprint() {
  std::string print;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<std::pair<std::string, std::string>> pending = {{m_theme, ""}};
  while (!pending.empty()) {
    auto [path, name] = pending.back();
    pending.pop_back();
    if (FileSystem::IsFolder(path)) {
      for (const auto& entry :
           FileSystem::ListFolder(path).value_or(std::vector<FileSystem::FolderEntry>{}))
        pending.emplace_back(HostPath::Join(path, entry.name), name + "/" + entry.name);
      continue;
    }
    const int64_t time = FileSystem::LastWriteTime(path).value_or(0);
    std::string key = std::to_string(time);
    auto known = m_digests.find(path);
    if (known == m_digests.end() || known->second.first != key || now - time < 3) {
      std::optional<std::string> bytes = BoundedFile::ReadAll(path, 64u << 20);
      // The same text whether the bytes were read now or remembered from an earlier look.
      std::string content = std::to_string(bytes ? bytes->size() : 0) + ":" +
                            std::to_string(bytes ? FileDigest::OfText(*bytes) : 0);
      key += ":" + content;
      m_digests[path] = {std::to_string(time), std::move(content)};
    } else {
      key += ":" + known->second.second;
    }
    print += name + "\t" + key + "\n";
  }
  return print;
}

void CServeServer::Watch() {
  std::string converted;
  while (!m_stopping) {
    std::string now = Fingerprint();
    if (now != converted) {
      PreviewRequest drawing = m_drawing;
      drawing.state = "converted at " + Clock();
      ThemePreviewResult result = m_work->preview.Run(m_theme, drawing);
      if (m_stopping) return;
      // Files that changed while it ran are converted at once; this result is old already.
      if (Fingerprint() != now) continue;
      converted = now;
      const std::string name = HostPath::FileNameOf(m_theme);
      if (result.drawn) {
        m_lastGoodPackage = result.package;
        Publish(std::move(result.page), BoundedFile::ReadAll(result.package, 256u << 20));
        std::fprintf(stdout, "zel: %s converted and drawn at %s\n", name.c_str(), Clock().c_str());
      } else if (m_lastGoodPackage) {
        // The last good picture, faded, under what is wrong now.
        PreviewRequest request = m_drawing;
        request.package = *m_lastGoodPackage;
        request.facts = result.facts;
        request.state = name + " does not convert (" + Clock() + "): " + result.error +
                        "; the picture is from the last conversion that worked";
        request.stale = true;
        CPackagePreview preview;
        std::string png, page;
        if (preview.Draw(request, png, page)) {
          Publish(std::move(page), std::nullopt);
        } else {
          Publish(FailedPage(name, result), std::nullopt);
        }
        std::fprintf(stdout, "zel: %s does not convert: %s\n", name.c_str(), result.error.c_str());
      } else {
        Publish(FailedPage(name, result), std::nullopt);
        std::fprintf(stdout, "zel: %s does not convert: %s\n", name.c_str(), result.error.c_str());
      }
      std::fflush(stdout);
    }
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(kPollMilliseconds),
                       [this] { return m_stopping.load(); });
  }
}

void CServeServer::Publish(std::string page, std::optional<std::string> package) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_published.version;
    m_published.page = std::move(page);
    if (package) {
      m_published.package = std::move(*package);
      m_published.packageName = HostPath::FileNameOf(m_lastGoodPackage.value_or("theme.zip"));
    }
  }
  m_changed.notify_all();
}
