#pragma once
// HTTP GET requests advanced once a frame on the main thread.
//
// Http owns the transfers; callers hold a shared_ptr<HttpRequest> and poll IsDone (a routine
// waits with `co_await eng::Until{[r] { return r->IsDone(); }}`) or set a completion callback.
// Http::Poll, called once a frame by the frame loop, moves every transfer forward without
// blocking and completes the finished ones. Everything here is main-thread only.
//
// Certificates are always verified: the system's CA store plus, optionally, one extra CA file.
// Only http and https addresses are fetched. Redirects are followed only to the scheme of the
// request's own address (HTTPS never leaves for plain HTTP); another ends it with ConnectionError
// "Redirect to another scheme refused: <address>".
#include "engine/core/world.hpp"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class HttpResult {
  InProgress,
  Success,
  ConnectionError,      // no answer: refused, unreachable, time-out, TLS failure, aborted
  ProtocolError,        // an answer with HTTP status >= 400 (its body is kept)
  DataProcessingError,  // an answer whose body could not be taken (bad encoding, too large)
};

const char* HttpResultName(HttpResult result);

class Http;
class HttpRequest;

// A request's ending as a recording keeps it.
struct HttpAnswer {
  HttpResult result = HttpResult::ConnectionError;
  long status = 0;
  std::string error;
  std::string body;
  bool bodyTooLarge = false;
};

// Sees every request start and finish (a recorder keeps the answers); a replay keeps the requests
// off the network and finishes them with the recorded answers at the recorded frames. Main thread.
class HttpTap {
 public:
  virtual ~HttpTap() = default;
  // A request starts; returns the number the calls below know it by.
  virtual std::uint64_t Started(std::string_view url) = 0;
  virtual bool Replaying() const = 0;
  // Recording: request `id` finished, in Get itself (`inGet`, it could not start) or in a Poll.
  virtual void Finished(std::uint64_t id, const HttpRequest& request, bool inGet) = 0;
  // Replaying, in Get: the answer when the recording has request `id` finish in Get itself.
  virtual bool FinishesInGet(std::uint64_t id, HttpAnswer* answer) = 0;
  // Replaying, in Poll: the next request that finishes now, in the recorded order.
  virtual bool NextFinished(std::uint64_t* id, HttpAnswer* answer) = 0;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  // Called once on the main thread inside Http::Poll when the request finishes (not when it is
  // aborted). The request is alive during the call; the callback may drop its own reference,
  // start new requests or abort others. Replaces any earlier callback; set it right after Get.
  using Callback = std::function<void(HttpRequest&)>;

  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  bool IsDone() const { return result_ != HttpResult::InProgress; }
  HttpResult result() const { return result_; }
  // The HTTP status of the final answer; 0 when there was none.
  long responseCode() const { return responseCode_; }
  // Empty on success. The transfer's error text ("Failed to connect to 127.0.0.1 port 1 ...:
  // Couldn't connect to server", "Operation timed out after 1000 milliseconds ...") or the status
  // line of an error answer ("HTTP/1.1 404 Not Found").
  const std::string& error() const { return error_; }
  // The body, also for error statuses and data-processing errors (what had arrived); empty after a
  // connection error.
  const std::string& text() const { return text_; }
  const std::string& url() const { return url_; }
  // True when the request ended with DataProcessingError because its body passed the request's cap.
  bool bodyTooLarge() const { return bodyTooLarge_; }

  void SetOnComplete(Callback callback) { callback_ = std::move(callback); }
  // Stops the transfer: the request becomes done with ConnectionError "Request aborted" and its
  // callback is not called. Does nothing once done.
  void Abort();

 private:
  friend class Http;
  struct Transfer;
  explicit HttpRequest(std::string url);
  void Finish(HttpResult result, std::string error);
  void Finish(const HttpAnswer& answer);

  std::string url_;
  HttpResult result_ = HttpResult::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string text_;
  std::size_t maxBodyBytes_ = 0;
  bool bodyTooLarge_ = false;
  Callback callback_;
  // Alive while in progress; owned here so that dropping the request ends its transfer.
  std::unique_ptr<Transfer> transfer_;
  Http* owner_ = nullptr;
  std::uint64_t tapId_ = 0;  // the HTTP tap's number for it
};

// Polls the current Http once a frame (BeginFrame). Added to the current world by the first Get,
// so requests advance in any running world without set-up.
class HttpSystem final : public System {
 public:
  explicit HttpSystem(World&) {}
  void BeginFrame(World&) override;
};

class Http {
 public:
  // The largest body cap a request may have (unit: bytes).
  static constexpr std::size_t kMaxBodyBytes = 16u << 20;

  Http();
  // Aborts every pending request (no callbacks run).
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // The service the game uses: the one set last, or a default made on first use.
  static Http& Current();
  // nullptr returns to the default. The caller keeps ownership of `http`.
  static void SetCurrent(Http* http);

  // Starts a GET. timeoutSeconds <= 0: no time-out. A time-out ends it with ConnectionError.
  // A body longer than maxBodyBytes (at most kMaxBodyBytes; 0 means kMaxBodyBytes) ends it with
  // DataProcessingError "Response body larger than N bytes" as soon as that is known (from the
  // announced length or from what arrived), so callers that expect a small answer should pass a
  // small cap.
  // Never null; a request that cannot even be set up is returned already done (ConnectionError)
  // and its callback runs in the next Poll.
  std::shared_ptr<HttpRequest> Get(std::string url, int timeoutSeconds = 0, std::size_t maxBodyBytes = 0);

  // Main thread, once a frame: advances transfers without blocking and completes finished ones
  // (their callbacks run here). Returns at once, allocating nothing, when nothing is pending.
  // Calls from inside a callback return at once.
  void Poll();

  // One tap for every Http; nullptr removes it. The caller keeps ownership.
  static void SetTap(HttpTap* tap);
  static HttpTap* tap();

  // Requests in progress.
  std::size_t pendingCount() const { return pending_.size(); }

  // A CA certificate file (PEM) trusted in addition to the system's store, for requests started
  // from now on. Empty: the system's store only.
  void SetCaFile(std::string path) { caFile_ = std::move(path); }
  const std::string& caFile() const { return caFile_; }

  // True when a network interface other than loopback is up and running, unless overridden
  // (tests and loopback-only set-ups whose services run on this machine set it).
  bool NetworkReachable() const;
  void SetReachabilityOverride(std::optional<bool> reachable) { reachability_ = reachable; }

 private:
  friend class HttpRequest;
  void Detach(HttpRequest& request);
  void PollReplayed(HttpTap& tap);
  bool ReachableNow() const;

  bool polling_ = false;

  void* multi_ = nullptr;  // CURLM*
  std::vector<HttpRequest*> pending_;
  // Reused between polls so that a steady frame allocates nothing.
  std::vector<std::weak_ptr<HttpRequest>> finished_;
  std::string caFile_;
  std::optional<bool> reachability_;
};

}  // namespace eng
