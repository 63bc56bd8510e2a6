#pragma once
// Local stand-in for the remote HTTP endpoints: one plain-HTTP and one HTTPS listener that answer
// GET requests from a table of routes.
//
// Configuration (JSON):
//   { "routes": [ { "path": "/getIp",                  required, exact match
//                   "query": { "pkg": "com.x" },        optional, every listed parameter must match
//                   "status": 200,                      default 200
//                   "content_type": "text/plain",       default "text/plain; charset=utf-8"
//                   "body": "...",                      or "body_file": path relative to the file
//                   "delay_ms": 0,                      answer after this long (unit: ms)
//                   "comment": "..." } ] }              ignored
// Routes are tried in order; the first whose path and query match answers. Anything else gets
// 404 with a small HTML page. Both listeners serve the same routes.
//
// The server runs on its own threads; every member of Server may be called from any thread.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace services {

struct Route {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  int delayMs = 0;
};

struct Config {
  std::vector<Route> routes;
};

struct ConfigLoad {
  bool ok = false;
  // Names the file, the route and the member when !ok.
  std::string error;
  Config config;
};

// `baseDir` resolves relative "body_file" paths.
ConfigLoad ParseConfig(std::string_view text, const std::string& baseDir);
ConfigLoad LoadConfig(const std::string& path);

struct RecordedRequest {
  std::string scheme;  // "http" or "https"
  std::string method;
  std::string target;  // path and query as sent
  int status = 0;      // the status answered
};

struct ServerOptions {
  std::string bind = "127.0.0.1";
  int httpPort = 0;   // 0: a free port; -1: no plain-HTTP listener
  int httpsPort = 0;  // 0: a free port; -1: no HTTPS listener
  std::string certFile;  // PEM server certificate and key, for HTTPS
  std::string keyFile;
  // One line per request, from the server's threads.
  std::function<void(const std::string&)> log;
};

class Server {
 public:
  Server();
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts listening; false with the reason in `error` (nothing keeps running then).
  bool Start(Config config, ServerOptions options, std::string* error);
  // Closes the listeners; delayed answers are cut short.
  void Stop();

  // 0 when that listener is not running.
  int httpPort() const { return httpPort_; }
  int httpsPort() const { return httpsPort_; }
  // "http://127.0.0.1:PORT", "https://127.0.0.1:PORT" (the bind address).
  std::string httpUrl() const;
  std::string httpsUrl() const;

  // Takes effect for the next request.
  void SetConfig(Config config);
  // Replaces the first route with the same path and query, or appends it.
  void SetRoute(Route route);

  std::vector<RecordedRequest> requests() const;
  void ClearRequests();

 private:
  struct Listener;
  void Answer(const char* scheme, const httplib::Request& request, httplib::Response& response);

  mutable std::mutex mutex_;
  Config config_;
  std::vector<RecordedRequest> requests_;
  ServerOptions options_;
  bool stopping_ = false;
  std::condition_variable stopped_;

  std::vector<std::unique_ptr<Listener>> listeners_;
  int httpPort_ = 0;
  int httpsPort_ = 0;
};

}  // namespace services
