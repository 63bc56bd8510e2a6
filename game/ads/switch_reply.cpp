#include "game/ads/switch_reply.hpp"

#include <charconv>
#include <memory>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/core/log.hpp"
#include "engine/http/http.hpp"
#include "game/ads/ad_limit.hpp"

namespace ORV::ADFrame {
namespace {

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The entry index: 0 for a missing or non-numeric piece, nullopt when it can name no entry
// (negative or beyond 64 bits).
std::optional<std::size_t> ReadIndex(std::string_view piece) {
  piece = Trim(piece);
  bool negative = false;
  if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
    negative = piece.front() == '-';
    piece.remove_prefix(1);
  }
  if (piece.empty()) return 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return 0;
  }
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  (void)end;
  if (ec != std::errc()) return std::nullopt;  // overflow
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::size_t>(value);
}

std::optional<std::int32_t> DigitAfter(std::string_view entry, std::string_view marker) {
  const std::size_t at = entry.find(marker);
  if (at == std::string_view::npos || at + marker.size() >= entry.size()) return std::nullopt;
  const char c = entry[at + marker.size()];
  if (c < '0' || c > '9') return std::nullopt;
  return c - '0';
}

std::string HostWithDefaultPort(std::string host, const char* port) {
  // "host", "host:port", "[v6]" or "[v6]:port": a port is present after the last ']' and ':'.
  const std::size_t bracket = host.rfind(']');
  const std::size_t colon = host.rfind(':');
  const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
  if (!hasPort) host += std::string(":") + port;
  return host;
}

}  // namespace

SwitchReply ParseSwitchReply(std::string_view body) {
  SwitchReply reply;
  std::string_view entries = body;
  std::optional<std::size_t> index = 0;
  if (const std::size_t amp = body.find('&'); amp != std::string_view::npos) {
    entries = body.substr(0, amp);
    std::string_view rest = body.substr(amp + 1);
    index = ReadIndex(rest.substr(0, rest.find('&')));
  }
  if (!index) return reply;
  std::size_t i = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t hash = entries.find('#', start);
    if (i == *index) {
      const std::string_view entry =
          entries.substr(start, hash == std::string_view::npos ? std::string_view::npos : hash - start);
      reply.level = DigitAfter(entry, "GG");
      reply.gd = DigitAfter(entry, "GD");
      return reply;
    }
    if (hash == std::string_view::npos) return reply;  // index beyond the entries
    start = hash + 1;
    ++i;
  }
}

std::string PercentEncodeQueryValue(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : value) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string ParamServerUrl(std::string_view pkg, std::string_view channel) {
  return "http://" +
         HostWithDefaultPort(eng::Config::String(kParamServerHostSetting, kParamServerHostDefault),
                             kParamServerDefaultPort) +
         "/api/index/params?pkm=" + PercentEncodeQueryValue(pkg) + "&canshu=" + PercentEncodeQueryValue(channel) +
         "&url=new&yys=yd";
}

std::string SwitchServerUrl(std::string_view pkg, std::string_view channel) {
  return "https://" + eng::Config::String(kSwitchServerHostSetting, kSwitchServerHostDefault) +
         "/tools/KXSwitch?HKT_PKG=" + PercentEncodeQueryValue(pkg) + "&Changle=" + PercentEncodeQueryValue(channel);
}

eng::Routine SwitchRequest(std::string url, SwitchRequestOptions options, std::int32_t* level, std::int32_t* gd) {
  int timeout = options.timeoutSeconds;
  if (options.switchServer) {
    eng::Log::Info(url);
    timeout = kSwitchServerTimeoutSeconds;
    if (!eng::Http::Current().NetworkReachable()) {
      eng::Log::Info("网络不可用");
      co_return;
    }
  }
  // Owned by the routine's frame: stopping the routine ends the transfer.
  std::shared_ptr<eng::HttpRequest> request = eng::Http::Current().Get(std::move(url), timeout, ADLimit::kMaxAnswerBytes);
  eng::HttpRequest* r = request.get();
  co_await eng::Until{[r] { return r->IsDone(); }};
  // A body that could not be taken (bad encoding, cut short) is no answer to read a level from.
  if (r->result() != eng::HttpResult::Success) {
    eng::Log::Error("请求错误: " + eng::Log::Outside(r->error().empty() ? eng::HttpResultName(r->result()) : r->error()));
    co_return;
  }
  eng::Log::Info("请求返回: " + eng::Log::Outside(r->text()));
  const SwitchReply reply = ParseSwitchReply(r->text());
  if (reply.level) {
    *level = *reply.level;
    eng::Log::Info("getGGType: " + std::to_string(*level));
  }
  if (reply.gd) {
    *gd = *reply.gd;
    eng::Log::Info("GD: " + std::to_string(*gd));
  }
}

}  // namespace ORV::ADFrame
