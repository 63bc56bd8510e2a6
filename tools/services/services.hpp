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
//                   "headers": { "Content-Encoding": "gzip" },  optional extra answer headers
//                   "fault": "close-mid-body",          optional: "close-mid-body" sends the headers
//                                                       and half the body, then closes the connection;
//                                                       "no-answer" never answers (until stopped)
//                   "comment": "..." } ] }              ignored
// Routes are tried in order; the first whose path and query match answers. Anything else gets
// 404 with a small HTML page. Both listeners serve the same routes.
//
// A profile is a file of the same form ("routes", and an optional "comment") whose routes are tried
// before the base configuration's: it overrides the answers it names and leaves the others.
//
// The server runs on its own threads; every member of Server may be called from any thread.
#include <condition_variable>
#include <deque>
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

enum class Fault {
  None,
  CloseMidBody,  // status and headers, half the body, then the connection is closed
  NoAnswer,      // the request is held without an answer until the server stops
};

struct Route {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  int delayMs = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  Fault fault = Fault::None;
};

struct Config {
  std::vector<Route> routes;
};

// The routes of `profile` tried before those of `base`.
Config WithProfile(Config base, Config profile);

struct ConfigLoad {
  bool ok = false;
  // Names the file, the route and the member when !ok.
  std::string error;
  Config config;
};

// `baseDir` resolves relative "body_file" paths.
ConfigLoad ParseConfig(std::string_view text, const std::string& baseDir);
ConfigLoad LoadConfig(const std::string& path);
// The folder of profile files beside a configuration file: "<dir>/profiles".
std::string ProfileDir(const std::string& configPath);
// Names of the profiles in `dir` (files "<name>.json"), sorted.
std::vector<std::string> ProfileNames(const std::string& dir);
// Loads "<dir>/<name>.json"; the error names the file, or lists the profiles there when it is missing.
ConfigLoad LoadProfile(const std::string& dir, const std::string& name);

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
  // The record of requests keeps the latest this many (older ones are dropped and counted).
  std::size_t maxRecordedRequests = 1000;
  std::string certFile;  // PEM server certificate and key, for HTTPS
  std::string keyFile;
  // One line per request, from the server's threads.
  std::function<void(const std::string&)> log;
  // Keeps a connection open for further requests. Off, each answer closes its connection: Stop
  // then waits for no idle one (the server library waits out an idle connection's keep-alive, 5 s,
  // before its listener stops), so tests that start and stop servers stay quick.
  bool keepAlive = false;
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

  // The latest requests, oldest first (at most ServerOptions::maxRecordedRequests).
  std::vector<RecordedRequest> requests() const;
  // Requests dropped from the record since it was last cleared.
  std::size_t droppedRequests() const;
  void ClearRequests();

 private:
  struct Listener;
  void Answer(const char* scheme, const httplib::Request& request, httplib::Response& response);

  mutable std::mutex mutex_;
  Config config_;
  std::deque<RecordedRequest> requests_;
  std::size_t dropped_ = 0;
  ServerOptions options_;
  bool stopping_ = false;
  std::condition_variable stopped_;

  std::vector<std::unique_ptr<Listener>> listeners_;
  int httpPort_ = 0;
  int httpsPort_ = 0;
};

}  // namespace services
