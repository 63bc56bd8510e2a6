#pragma once
// What the three remote-switch rule sets share: the request addresses, the reply format and the
// request routine.
//
// Reply: split at "&"; the first piece holds the entries, the second the decimal entry index
// (missing or not a number: 0; negative or too large: out of range). The entries are split at "#";
// in the chosen entry the first "GG" followed by a digit gives the advert level and the first "GD"
// followed by a digit the second digit. Servers end lines with "\n" or "\r\n": the index is read
// with ASCII white space trimmed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.hpp"

namespace ORV::ADFrame {

// Settings naming the servers (host with an optional port).
inline constexpr const char* kParamServerHostSetting = "paramServerHost";  // plain HTTP
inline constexpr const char* kParamServerHostDefault = "127.0.0.1:15855";
inline constexpr const char* kParamServerDefaultPort = "15855";  // when the setting gives none
inline constexpr const char* kSwitchServerHostSetting = "switchServerHost";  // HTTPS
inline constexpr const char* kSwitchServerHostDefault = "127.0.0.1:15856";
// The switch server's request time-out (unit: s).
inline constexpr int kSwitchServerTimeoutSeconds = 10;
// The parameter server's request time-out (unit: s): a server that never answers must not hold a
// transfer open for the whole run. Its outcome is that of any failed request (the initial level).
inline constexpr int kParamServerTimeoutSeconds = 10;

struct SwitchReply {
  std::optional<std::int32_t> level;  // GG digit, when the chosen entry has one
  std::optional<std::int32_t> gd;     // GD digit
};

SwitchReply ParseSwitchReply(std::string_view body);

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX, so that a value cannot change the query; ordinary
// package and channel names stay as they are.
std::string PercentEncodeQueryValue(std::string_view value);

// "http://" + paramServerHost + "/api/index/params?pkm=" + pkg + "&canshu=" + channel + "&url=new&yys=yd".
std::string ParamServerUrl(std::string_view pkg, std::string_view channel);
// "https://" + switchServerHost + "/tools/KXSwitch?HKT_PKG=" + pkg + "&Changle=" + channel.
std::string SwitchServerUrl(std::string_view pkg, std::string_view channel);

struct SwitchRequestOptions {
  // The switch server's way: log the address, time out after 10 s, send nothing without network.
  bool switchServer = false;
  // The request's time-out when not the switch server's (unit: s; 0 or less: none).
  int timeoutSeconds = 0;
};

// One GET, no retry. Logs "请求错误: " + error on failure (an answer whose body could not be taken
// included; a time-out as "请求错误: Operation timed out after N milliseconds ..."), else "请求返回: " + body, then "getGGType: " / "GD: " + each value it sets. `level` and
// `gd` are the calling class's class-wide fields.
eng::Routine SwitchRequest(std::string url, SwitchRequestOptions options, std::int32_t* level, std::int32_t* gd);

}  // namespace ORV::ADFrame
