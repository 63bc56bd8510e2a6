#include "engine/http/http.hpp"

#include <curl/curl.h>
#include <dlfcn.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "engine/core/outside.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {

Http* g_current = nullptr;
HttpTap* g_tap = nullptr;

// libcurl and the some 38 libraries it pulls in (TLS, compression, name lookup, LDAP, SSH, ...)
// are opened when the first request goes out, not by the dynamic loader at the start: a run that
// makes no request never maps them, and the first frame does not wait for them.
struct CurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
};

template <typename F>
bool Bind(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

std::optional<CurlApi> OpenCurl() {
  void* lib = nullptr;
  for (const char* path : {GLIDER_LIBCURL, "libcurl.so.4"})
    if (*path && (lib = dlopen(path, RTLD_NOW | RTLD_LOCAL))) break;
  if (!lib) {
    const char* why = dlerror();
    Log::Error(std::string("HTTP library could not be opened: ") + (why ? why : GLIDER_LIBCURL));
    return std::nullopt;
  }
  CurlApi api{};
  const bool bound = Bind(lib, "curl_global_init", api.global_init) && Bind(lib, "curl_multi_init", api.multi_init) &&
                     Bind(lib, "curl_multi_cleanup", api.multi_cleanup) &&
                     Bind(lib, "curl_multi_add_handle", api.multi_add_handle) &&
                     Bind(lib, "curl_multi_remove_handle", api.multi_remove_handle) &&
                     Bind(lib, "curl_multi_perform", api.multi_perform) &&
                     Bind(lib, "curl_multi_info_read", api.multi_info_read) &&
                     Bind(lib, "curl_easy_init", api.easy_init) && Bind(lib, "curl_easy_cleanup", api.easy_cleanup) &&
                     Bind(lib, "curl_easy_setopt", api.easy_setopt) &&
                     Bind(lib, "curl_easy_getinfo", api.easy_getinfo) &&
                     Bind(lib, "curl_easy_strerror", api.easy_strerror);
  if (!bound) {
    Log::Error("HTTP library lacks a function the game needs");
    return std::nullopt;  // the library stays open: unloading what curl may have started is unsafe
  }
  // Once per process, before the first handle; never undone (other libraries may share curl).
  if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    Log::Error("HTTP library could not be initialised");
    return std::nullopt;
  }
  return api;
}

// The library's functions once opened and initialised; nullptr when it cannot be (logged once).
// Only the main thread makes requests, but a static local costs nothing extra and is safe anyway.
const CurlApi* Curl() {
  static const std::optional<CurlApi> api = OpenCurl();
  return api ? &*api : nullptr;
}

CURLM* Multi(void* m) { return static_cast<CURLM*>(m); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool IsHttps(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  return true;
}

// The address of a redirect that the scheme rule stopped (curl has moved to it when it refuses
// it); nullptr for any other ending.
const char* RefusedRedirect(CURL* easy, CURLcode code) {
  if (code != CURLE_UNSUPPORTED_PROTOCOL) return nullptr;
  long count = 0;
  char* effective = nullptr;
  Curl()->easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &count);
  Curl()->easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
  return count > 0 && effective ? effective : nullptr;
}

}  // namespace

const char* HttpResultName(HttpResult result) {
  switch (result) {
    case HttpResult::InProgress: return "InProgress";
    case HttpResult::Success: return "Success";
    case HttpResult::ConnectionError: return "ConnectionError";
    case HttpResult::ProtocolError: return "ProtocolError";
    case HttpResult::DataProcessingError: return "DataProcessingError";
  }
  return "?";
}

// The curl side of one request in progress.
struct HttpRequest::Transfer {
  CURL* easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // Status line of the latest answer; with redirects followed, that of the final one.
  std::string statusLine;

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpRequest*>(user);
    const size_t bytes = size * count;
    if (request->text_.size() + bytes > request->maxBodyBytes_) {
      request->bodyTooLarge_ = true;
      return 0;  // anything but `bytes` ends the transfer with CURLE_WRITE_ERROR
    }
    request->text_.append(data, bytes);
    return bytes;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpRequest*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
      request->transfer_->statusLine = std::string(Trim(line));
      // A redirect's body is not the answer.
      request->text_.clear();
    }
    return bytes;
  }
};

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

HttpRequest::~HttpRequest() {
  if (owner_) owner_->Detach(*this);
}

void HttpRequest::Finish(HttpResult result, std::string error) {
  result_ = result;
  error_ = std::move(error);
  // No answer, no body: drop whatever part of one had arrived.
  if (result == HttpResult::ConnectionError) text_.clear();
}

void HttpRequest::Finish(const HttpAnswer& answer) {
  responseCode_ = answer.status;
  text_ = answer.body;
  bodyTooLarge_ = answer.bodyTooLarge;
  Finish(answer.result, answer.error);
}

void HttpRequest::Abort() {
  if (IsDone()) return;
  if (owner_) owner_->Detach(*this);
  Finish(HttpResult::ConnectionError, "Request aborted");
}

// The client is made with the first request (see CurlApi).
Http::Http() = default;

Http::~Http() {
  // Copy: Detach edits the list.
  std::vector<HttpRequest*> pending = pending_;
  for (HttpRequest* request : pending) {
    Detach(*request);
    request->Finish(HttpResult::ConnectionError, "Request aborted: HTTP service closed");
  }
  if (multi_) Curl()->multi_cleanup(Multi(multi_));
  if (g_current == this) g_current = nullptr;
}

Http& Http::Current() {
  if (g_current) return *g_current;
  static Http fallback;
  return fallback;
}

void Http::SetCurrent(Http* http) { g_current = http; }

void Http::SetTap(HttpTap* tap) { g_tap = tap; }

HttpTap* Http::tap() { return g_tap; }

void HttpSystem::BeginFrame(World&) { Http::Current().Poll(); }

std::shared_ptr<HttpRequest> Http::Get(std::string url, int timeoutSeconds, std::size_t maxBodyBytes) {
  if (World* w = World::CurrentOrNull()) w->GetSystem<HttpSystem>();
  std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
  request->maxBodyBytes_ = (maxBodyBytes == 0 || maxBodyBytes > kMaxBodyBytes) ? kMaxBodyBytes : maxBodyBytes;
  if (g_tap) {
    request->tapId_ = g_tap->Started(request->url_);
    if (g_tap->Replaying()) {
      HttpAnswer answer;
      if (g_tap->FinishesInGet(request->tapId_, &answer)) {
        request->Finish(answer);
        finished_.push_back(request);
      } else {
        request->owner_ = this;
        pending_.push_back(request.get());
      }
      return request;
    }
  }
  const CurlApi* curl = Curl();
  if (curl && !multi_) multi_ = curl->multi_init();
  CURL* easy = curl && multi_ ? curl->easy_init() : nullptr;
  if (!easy) {
    request->Finish(HttpResult::ConnectionError, "HTTP client could not be initialised");
    if (g_tap) g_tap->Finished(request->tapId_, *request, true);
    finished_.push_back(request);  // its callback runs in the next Poll
    return request;
  }
  auto transfer = std::make_unique<HttpRequest::Transfer>();
  transfer->easy = easy;
  HttpRequest* r = request.get();
  const auto setopt = curl->easy_setopt;
  setopt(easy, CURLOPT_URL, r->url_.c_str());
  setopt(easy, CURLOPT_PRIVATE, r);
  setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::Transfer::OnBody);
  setopt(easy, CURLOPT_WRITEDATA, r);
  setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::Transfer::OnHeader);
  setopt(easy, CURLOPT_HEADERDATA, r);
  setopt(easy, CURLOPT_NOSIGNAL, 1L);
  setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects keep the scheme: an address that is not https is fetched (and redirected) as http
  // only, or refused by the protocol list above.
  setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(r->url_) ? "https" : "http");
  // Refuses an announced body over the cap before any of it arrives.
  setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->maxBodyBytes_));
  setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(easy, CURLOPT_MAXREDIRS, 8L);
  setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every decoding curl supports
  setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // Replaces the bundle file only; the system's CA directory is still searched.
  if (!caFile_.empty()) setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
  if (timeoutSeconds > 0) setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));

  if (curl->multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
    curl->easy_cleanup(easy);
    request->Finish(HttpResult::ConnectionError, "HTTP client could not start the request");
    if (g_tap) g_tap->Finished(request->tapId_, *request, true);
    finished_.push_back(request);
    return request;
  }
  r->transfer_ = std::move(transfer);
  r->owner_ = this;
  pending_.push_back(r);
  return request;
}

void Http::Detach(HttpRequest& request) {
  if (request.transfer_) {
    Curl()->multi_remove_handle(Multi(multi_), request.transfer_->easy);
    Curl()->easy_cleanup(request.transfer_->easy);
    request.transfer_.reset();
  }
  request.owner_ = nullptr;
  auto it = std::find(pending_.begin(), pending_.end(), &request);
  if (it != pending_.end()) pending_.erase(it);
}

void Http::Poll() {
  if ((pending_.empty() && finished_.empty()) || polling_) return;
  polling_ = true;

  if (g_tap && g_tap->Replaying()) PollReplayed(*g_tap);
  int running = 0;
  if (!pending_.empty() && multi_ && !(g_tap && g_tap->Replaying())) Curl()->multi_perform(Multi(multi_), &running);

  // First settle every finished transfer, running no outside code, so that a callback that drops
  // or aborts another request cannot pull it away in the middle of this loop.
  int left = 0;
  CURLMsg* msg = nullptr;
  while (multi_ && (msg = Curl()->multi_info_read(Multi(multi_), &left))) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest* request = nullptr;
    Curl()->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
    if (!request || !request->transfer_) continue;
    const CURLcode code = msg->data.result;
    HttpRequest::Transfer& t = *request->transfer_;
    Curl()->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &request->responseCode_);

    HttpResult result;
    std::string error;
    if (request->bodyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
      request->bodyTooLarge_ = true;
      result = HttpResult::DataProcessingError;
      error = "Response body larger than " + std::to_string(request->maxBodyBytes_) + " bytes";
    } else if (const char* location = RefusedRedirect(t.easy, code)) {
      result = HttpResult::ConnectionError;
      error = std::string("Redirect to another scheme refused: ") + location;
    } else if (code == CURLE_OK) {
      if (request->responseCode_ >= 400) {
        result = HttpResult::ProtocolError;
        error = t.statusLine.empty() ? "HTTP " + std::to_string(request->responseCode_) : t.statusLine;
      } else {
        result = HttpResult::Success;
      }
    } else {
      result = (code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_WRITE_ERROR)
                   ? HttpResult::DataProcessingError
                   : HttpResult::ConnectionError;
      error = t.errorBuffer[0] ? t.errorBuffer : Curl()->easy_strerror(code);
    }
    // Removing the handle while reading messages is allowed; `msg` is not used past here.
    Detach(*request);
    request->Finish(result, std::move(error));
    if (g_tap) g_tap->Finished(request->tapId_, *request, false);
    finished_.push_back(request->weak_from_this());
  }

  // By index: a callback may start a request that fails at once and is appended here.
  for (std::size_t i = 0; i < finished_.size(); ++i) {
    std::shared_ptr<HttpRequest> request = finished_[i].lock();
    if (!request || !request->callback_) continue;
    HttpRequest::Callback callback = std::move(request->callback_);
    request->callback_ = nullptr;  // runs once; also frees whatever it captured
    callback(*request);
  }
  finished_.clear();
  polling_ = false;
}

void Http::PollReplayed(HttpTap& tap) {
  std::uint64_t id = 0;
  HttpAnswer answer;
  while (tap.NextFinished(&id, &answer)) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [id](HttpRequest* r) { return r->tapId_ == id; });
    if (it == pending_.end()) continue;  // dropped or aborted here; the tap says so
    HttpRequest* request = *it;
    Detach(*request);
    request->Finish(answer);
    finished_.push_back(request->weak_from_this());
  }
}

bool Http::NetworkReachable() const {
  if (reachability_) return *reachability_;
  if (OutsideTap::Current())
    return AskOutside("net", "reachable", [this]() -> std::optional<std::string> {
             return ReachableNow() ? std::optional<std::string>("yes") : std::nullopt;
           }).has_value();
  return ReachableNow();
}

bool Http::ReachableNow() const {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    const int family = a->ifa_addr->sa_family;
    const unsigned flags = a->ifa_flags;
    up = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
         !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return up;
}

}  // namespace eng
