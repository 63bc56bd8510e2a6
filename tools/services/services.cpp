/*
 * Turns JSON route tables into Config values and plays them over HTTP and HTTPS listeners built on
 * httplib. Loading goes from file text through ParseConfig and ReadRoute, which stop at the first
 * error, and profiles are merged by putting their routes ahead of the base ones. Start gives each
 * listener its own thread, and requests on both end up in Answer, which picks a route, records and
 * logs the request, waits if told to, then fills the response. The route table, the request record
 * and the stopping flag are shared under one mutex, with a condition variable that lets Stop wake
 * answers still waiting.
 */
#include "tools/services/services.hpp"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/json/json.hpp"

namespace services {
namespace {

// Ten minutes, 600000 ms; the check in ReadRoute accepts this value itself.
constexpr int kMaxDelayMs = 10 * 60 * 1000;

// Body for requests that no route answers, sent with the 404 and the 405 status alike.
const char* kNotFoundPage =
    "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
    "<body><h1>Not Found</h1><p>The requested URL was not found on this server.</p></body></html>\n";

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  // Reading to the end of the file counts as success, and an empty file gives an empty string and
  // true.
  return static_cast<bool>(in) || in.eof();
}

// Reads one route; returns the error text (naming the member) or "".
std::string ReadRoute(const eng::JsonValue& value, const std::string& baseDir, Route* route) {
  if (!value.IsObject()) return "must be an object";
  std::string error;
  // Unknown members are refused so that a misspelled one, such as "boddy", is reported instead of
  // leaving a default silently in force. "comment" is listed only so that it passes.
  value.ForEachMember([&](std::string_view key, const eng::JsonValue&) {
    static const char* known[] = {"path",     "query",   "status", "content_type", "body", "body_file",
                                  "delay_ms", "headers", "fault",  "comment"};
    if (error.empty() && std::find(std::begin(known), std::end(known), key) == std::end(known))
      error = "unknown member \"" + std::string(key) + "\"";
  });
  if (!error.empty()) return error;

  auto path = value.GetString("path");
  if (!path || path->empty() || path->front() != '/') return "\"path\" must be a string starting with /";
  route->path = *path;

  if (value.Has("query")) {
    auto query = value.GetObject("query");
    if (!query) return "\"query\" must be an object of strings";
    // The callback cannot end the iteration, so it keeps the first error and the check after the
    // loop returns it.
    query->ForEachMember([&](std::string_view key, const eng::JsonValue& v) {
      auto s = v.AsString();
      if (!s) {
        if (error.empty()) error = "\"query\" member \"" + std::string(key) + "\" must be a string";
        return;
      }
      route->query.emplace_back(std::string(key), *s);
    });
    if (!error.empty()) return error;
  }
  if (value.Has("status")) {
    auto status = value.GetInt("status");
    if (!status || *status < 100 || *status > 599) return "\"status\" must be an integer from 100 to 599";
    route->status = *status;
  }
  if (value.Has("content_type")) {
    auto type = value.GetString("content_type");
    if (!type) return "\"content_type\" must be a string";
    route->contentType = *type;
  }
  if (value.Has("body") && value.Has("body_file")) return "give \"body\" or \"body_file\", not both";
  if (value.Has("body")) {
    auto body = value.GetString("body");
    if (!body) return "\"body\" must be a string";
    route->body = *body;
  }
  if (value.Has("body_file")) {
    auto file = value.GetString("body_file");
    if (!file) return "\"body_file\" must be a string";
    // An absolute path is used as it stands. The file is read once, here, so later edits to it
    // show only after the configuration is loaded again.
    std::filesystem::path p(*file);
    if (p.is_relative()) p = std::filesystem::path(baseDir) / p;
    if (!ReadFile(p.string(), &route->body)) return "\"body_file\" cannot be read: " + p.string();
  }
  if (value.Has("delay_ms")) {
    auto delay = value.GetInt("delay_ms");
    if (!delay || *delay < 0 || *delay > kMaxDelayMs)
      return "\"delay_ms\" must be an integer from 0 to " + std::to_string(kMaxDelayMs);
    route->delayMs = *delay;
  }
  if (value.Has("headers")) {
    auto headers = value.GetObject("headers");
    if (!headers) return "\"headers\" must be an object of strings";
    headers->ForEachMember([&](std::string_view key, const eng::JsonValue& v) {
      auto s = v.AsString();
      // A header goes out as one "name: value" line, so a colon in the name or a line break in
      // either part would change what the client parses.
      const bool clean = !key.empty() && key.find_first_of(":\r\n") == std::string_view::npos &&
                         s && s->find_first_of("\r\n") == std::string::npos;
      if (!clean) {
        if (error.empty()) error = "\"headers\" member \"" + std::string(key) + "\" must be a one-line string";
        return;
      }
      route->headers.emplace_back(std::string(key), *s);
    });
    if (!error.empty()) return error;
  }
  // "none" is accepted and leaves the route's default; a value that is not a string is refused
  // like an unknown word.
  if (value.Has("fault")) {
    auto fault = value.GetString("fault");
    if (fault && *fault == "close-mid-body")
      route->fault = Fault::CloseMidBody;
    else if (fault && *fault == "no-answer")
      route->fault = Fault::NoAnswer;
    else if (!fault || *fault != "none")
      return "\"fault\" must be \"none\", \"close-mid-body\" or \"no-answer\"";
  }
  return {};
}

// The route's parameters must all be present with equal values, but the request may carry others.
// A route without a query therefore matches its path with any query, so it must stand after the
// more specific routes for that path.
bool Matches(const Route& route, const httplib::Request& request) {
  if (route.path != request.path) return false;
  for (const auto& [key, value] : route.query) {
    if (!request.has_param(key) || request.get_param_value(key) != value) return false;
  }
  return true;
}

}  // namespace

ConfigLoad ParseConfig(std::string_view text, const std::string& baseDir) {
  ConfigLoad load;
  auto parsed = eng::JsonValue::Parse(text);
  if (!parsed) {
    load.error = "not JSON: " + parsed.error();
    return load;
  }
  auto routes = parsed.value().GetArray("routes");
  if (!routes) {
    load.error = "\"routes\" must be an array";
    return load;
  }
  routes->ForEachElement([&](std::size_t i, const eng::JsonValue& value) {
    // Once one route has failed the remaining elements are skipped, so the error names the first
    // bad route, counted from 0 as in "routes[0]".
    if (!load.error.empty()) return;
    Route route;
    std::string error = ReadRoute(value, baseDir, &route);
    if (!error.empty()) {
      load.error = "routes[" + std::to_string(i) + "]: " + error;
      return;
    }
    load.config.routes.push_back(std::move(route));
  });
  load.ok = load.error.empty();
  // A failed load hands back no routes, not those read before the error.
  if (!load.ok) load.config = {};
  return load;
}

ConfigLoad LoadConfig(const std::string& path) {
  std::string text;
  if (!ReadFile(path, &text)) {
    ConfigLoad load;
    load.error = path + ": cannot be read";
    return load;
  }
  // The file's own folder becomes the base for relative "body_file" paths, whatever the working
  // directory is.
  ConfigLoad load = ParseConfig(text, std::filesystem::path(path).parent_path().string());
  if (!load.ok) load.error = path + ": " + load.error;
  return load;
}

Config WithProfile(Config base, Config profile) {
  // The first match wins, so order is precedence: profile routes P1, P2 and base routes B1, B2
  // give P1, P2, B1, B2. When several profiles are applied in turn, the last one applied is tried
  // first.
  profile.routes.insert(profile.routes.end(), std::make_move_iterator(base.routes.begin()),
                        std::make_move_iterator(base.routes.end()));
  return profile;
}

std::string ProfileDir(const std::string& configPath) {
  return (std::filesystem::path(configPath).parent_path() / "profiles").string();
}

std::vector<std::string> ProfileNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a missing folder gives an empty range instead of an exception, so the
  // result is an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

ConfigLoad LoadProfile(const std::string& dir, const std::string& name) {
  // The name must be a single file name, so that it cannot lead out of the profile folder.
  const bool plainName = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
  const std::string path = (std::filesystem::path(dir) / (name + ".json")).string();
  if (!plainName || !std::filesystem::is_regular_file(path)) {
    ConfigLoad load;
    load.error = "no profile \"" + name + "\" in " + dir + "; profiles:";
    for (const std::string& n : ProfileNames(dir)) load.error += " " + n;
    return load;
  }
  return LoadConfig(path);
}

// The thread runs on the server object, so a Listener may be destroyed only after its thread is
// joined; Stop does this before it clears the list.
struct Server::Listener {
  const char* scheme = "http";
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
};

// Defined here because the header only declares Listener, and destroying the list of listeners
// needs the complete type.
Server::Server() = default;

Server::~Server() { Stop(); }

// A running server is stopped first, so Start can be called again with new options. The request
// record is not cleared by this. With both ports at -1 it succeeds without opening a listener.
bool Server::Start(Config config, ServerOptions options, std::string* error) {
  Stop();
  {
    std::lock_guard lock(mutex_);
    config_ = std::move(config);
    options_ = std::move(options);
    stopping_ = false;
  }
  // Stop also takes down a listener opened earlier, so a failing HTTPS port does not leave the
  // HTTP one running.
  auto fail = [&](std::string why) {
    Stop();
    if (error) *error = std::move(why);
    return false;
  };

  auto open = [&](const char* scheme, int port) -> bool {
    auto listener = std::make_unique<Listener>();
    listener->scheme = scheme;
    if (std::string_view(scheme) == "https") {
      if (options_.certFile.empty() || options_.keyFile.empty())
        return fail("HTTPS needs a certificate and a key file");
      auto ssl = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(), options_.keyFile.c_str());
      if (!ssl->is_valid())
        return fail("cannot load certificate " + options_.certFile + " or key " + options_.keyFile);
      listener->server = std::move(ssl);
    } else {
      listener->server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *listener->server;
    if (!options_.keepAlive) server.set_keep_alive_max_count(1);
    // Returning Handled bypasses httplib's own routing, so requests of every method reach Answer.
    // The scheme is kept as a bare pointer, which works because open is called with string
    // literals.
    server.set_pre_routing_handler([this, scheme](const httplib::Request& req, httplib::Response& res) {
      Answer(scheme, req, res);
      return httplib::Server::HandlerResponse::Handled;
    });
    // Binding happens on the calling thread, so a port in use is reported by Start and a picked
    // port is known before it returns.
    if (port == 0) {
      listener->port = server.bind_to_any_port(options_.bind);
      if (listener->port <= 0) return fail(std::string("cannot bind ") + scheme + " on " + options_.bind);
    } else {
      if (!server.bind_to_port(options_.bind, port))
        return fail(std::string("cannot bind ") + scheme + " on " + options_.bind + ":" + std::to_string(port));
      listener->port = port;
    }
    // The reference is to the server on the heap, so it stays valid when the Listener pointer is
    // moved into the list.
    listener->thread = std::thread([&server] { server.listen_after_bind(); });
    // stop() only works once the listen loop runs; wait for it so Stop never hangs.
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (std::string_view(scheme) == "https")
      httpsPort_ = listener->port;
    else
      httpPort_ = listener->port;
    listeners_.push_back(std::move(listener));
    return true;
  };

  if (options_.httpPort >= 0 && !open("http", options_.httpPort)) return false;
  if (options_.httpsPort >= 0 && !open("https", options_.httpsPort)) return false;
  return true;
}

void Server::Stop() {
  {
    // The flag is set under the mutex so that an answer about to wait cannot miss the wake-up. The
    // lock must be released before the joins, because answers in progress need it to finish.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  // All listeners are told to stop before the first join, so they wind down together. A second
  // Stop finds an empty list and does nothing here.
  for (auto& listener : listeners_) listener->server->stop();
  for (auto& listener : listeners_) {
    if (listener->thread.joinable()) listener->thread.join();
  }
  listeners_.clear();
  httpPort_ = 0;
  httpsPort_ = 0;
}

std::string Server::httpUrl() const { return "http://" + options_.bind + ":" + std::to_string(httpPort_); }

std::string Server::httpsUrl() const {
  return "https://" + options_.bind + ":" + std::to_string(httpsPort_);
}

void Server::SetConfig(Config config) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
}

void Server::SetRoute(Route route) {
  std::lock_guard lock(mutex_);
  for (Route& r : config_.routes) {
    // Queries are compared in order, so a=1, b=2 and b=2, a=1 count as different routes. An
    // appended route comes last and answers only what no earlier route matches.
    if (r.path == route.path && r.query == route.query) {
      r = std::move(route);
      return;
    }
  }
  config_.routes.push_back(std::move(route));
}

std::vector<RecordedRequest> Server::requests() const {
  std::lock_guard lock(mutex_);
  return {requests_.begin(), requests_.end()};
}

std::size_t Server::droppedRequests() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void Server::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  dropped_ = 0;
}

// The route and the log function are copied under the lock and used after it is released, so
// SetConfig may replace the table while an answer is still waiting.
void Server::Answer(const char* scheme, const httplib::Request& request, httplib::Response& response) {
  Route route;
  bool found = false;
  std::function<void(const std::string&)> log;
  {
    std::lock_guard lock(mutex_);
    if (request.method == "GET" || request.method == "HEAD") {
      for (const Route& r : config_.routes) {
        if (Matches(r, request)) {
          route = r;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      route.status = (request.method == "GET" || request.method == "HEAD") ? 404 : 405;
      route.contentType = "text/html; charset=utf-8";
      route.body = kNotFoundPage;
    }
    // Bounded, so a long run (or a client in a loop) cannot grow the record without limit.
    requests_.push_back({scheme, request.method, request.target, route.status});
    // A limit of 0 is treated as 1. With a limit of 1000, the 1001st request pushes out the oldest
    // and raises the dropped count to 1.
    while (requests_.size() > std::max<std::size_t>(options_.maxRecordedRequests, 1)) {
      requests_.pop_front();
      ++dropped_;
    }
    log = options_.log;
  }
  // Called without the mutex, so the callback may use the server's members, but several requests
  // can call it at once. The line is written before any delay.
  if (log) {
    std::string line = std::string(scheme) + " " + request.method + " " + request.target + " -> " +
                       std::to_string(route.status) + ", " + std::to_string(route.body.size()) + " bytes";
    if (route.delayMs > 0) line += ", after " + std::to_string(route.delayMs) + " ms";
    if (route.fault == Fault::CloseMidBody) line += ", closed mid-body";
    if (route.fault == Fault::NoAnswer) line = std::string(scheme) + " " + request.method + " " + request.target + " -> no answer";
    log(line);
  }
  // Waiting releases the mutex, so other requests go on being answered. Checking the flag covers a
  // Stop that came before the wait. A delayed answer cut short by Stop still goes on to fill its
  // response; for "no-answer" the delay is ignored.
  if (route.delayMs > 0 || route.fault == Fault::NoAnswer) {
    std::unique_lock lock(mutex_);
    if (route.fault == Fault::NoAnswer)
      stopped_.wait(lock, [this] { return stopping_; });
    else
      stopped_.wait_for(lock, std::chrono::milliseconds(route.delayMs), [this] { return stopping_; });
  }
  response.status = route.status;
  for (const auto& [name, value] : route.headers) response.set_header(name, value);
  if (route.fault == Fault::NoAnswer) {
    // Stopping: end the connection without a body the client could take for an answer.
    response.set_content_provider(1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return;
  }
  if (route.fault == Fault::CloseMidBody && !route.body.empty()) {
    // httplib calls the provider after Answer has returned and the local route is gone, so the
    // provider shares ownership of the body.
    auto body = std::make_shared<std::string>(route.body);
    response.set_content_provider(
        body->size(), route.contentType.c_str(), [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          // A body of 10 bytes is announced as 10 but only 5 are sent, so the client can tell that
          // it was cut.
          if (offset == 0) sink.write(body->data(), std::max<std::size_t>(body->size() / 2, 1));
          return false;  // the connection is closed before the rest
        });
    return;
  }
  response.set_content(route.body, route.contentType.c_str());
}

}  // namespace services
