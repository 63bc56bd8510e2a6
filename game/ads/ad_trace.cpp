/*
 * Builds one decision line at a time in a single static state: Begin opens it, Sent appends to it,
 * and End closes it and passes it to Line for storing and logging.
 */
#include "game/ads/ad_trace.hpp"

#include "engine/core/config.hpp"
#include "engine/core/log.hpp"

namespace ORV::ADFrame {

namespace {

struct State {
  bool open = false;
  std::string line;
  std::string sent;
  std::deque<std::string> recent;
  unsigned long long version = 0;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

bool AdTrace::Enabled() { return eng::Config::Bool(kSetting, false); }

void AdTrace::Begin(std::string_view request, std::string_view rules, std::string_view decision) {
  // Off: no record is opened, so Sent and End do nothing either (and allocate nothing).
  if (!Enabled()) return;
  State& s = S();
  // Starting again before End discards the unfinished record without writing it.
  s.open = true;
  s.line = std::string(request) + " | rules " + std::string(rules) + " | " + std::string(decision);
  s.sent.clear();
}

void AdTrace::Sent(std::string_view what) {
  State& s = S();
  if (!s.open) return;
  // Several reports in one request are joined, for example "a; b".
  if (!s.sent.empty()) s.sent += "; ";
  s.sent += what;
}

void AdTrace::End() {
  State& s = S();
  if (!s.open) return;
  // Closed before writing, so later Sent calls are ignored even if the setting was switched off
  // meanwhile and Line writes nothing.
  s.open = false;
  Line(s.line + " | " + (s.sent.empty() ? std::string("nothing sent") : s.sent));
}

void AdTrace::Line(std::string_view text) {
  if (!Enabled()) return;
  State& s = S();
  s.recent.emplace_back(text);
  while (s.recent.size() > kKeptLines) s.recent.pop_front();
  // Counts lines written, not lines kept, so it still changes once the list is full and its size
  // stays at 16.
  ++s.version;
  eng::Log::Info(std::string(kPrefix) + std::string(text));
}

const std::deque<std::string>& AdTrace::Recent() { return S().recent; }

unsigned long long AdTrace::Version() { return S().version; }

void AdTrace::ResetForTests() { S() = State{}; }

}  // namespace ORV::ADFrame
