#pragma once
// The ad-decision trace: with the setting "adTrace" true, one log line per banner, native and video
// request, under the fixed prefix "[ad-trace] ": the request, the rule set and the query that
// allowed or blocked it, and what went to the host; a video's answer gets a line of its own.
//
//   [ad-trace] banner | rules NomalADLimit | CanShowBanner -> yes | HUAWEICommon(3) sent 303
//
// The manager opens a record (Begin), the adapter says what it sent (Sent), the manager writes the
// line (End). While the trace is off none of them builds a text (callers should not either: the ad
// loops run in steady frames). The last lines are kept for a panel. Main thread only.
#include <deque>
#include <string>
#include <string_view>

namespace ORV::ADFrame {

class AdTrace {
 public:
  static constexpr const char* kPrefix = "[ad-trace] ";
  static constexpr const char* kSetting = "adTrace";
  static constexpr std::size_t kKeptLines = 16;

  static bool Enabled();
  static void Begin(std::string_view request, std::string_view rules, std::string_view decision);
  static void Sent(std::string_view what);
  static void End();
  // A line outside a request (a video's answer, a dropped request).
  static void Line(std::string_view text);
  // The most recent lines, oldest first (without the prefix), and a count that changes with them.
  static const std::deque<std::string>& Recent();
  static unsigned long long Version();
  static void ResetForTests();
};

}  // namespace ORV::ADFrame
