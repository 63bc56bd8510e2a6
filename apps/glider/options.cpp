/*
 * Turns the argument list into a GameOptions in one pass from left to right, then checks how the
 * options combine. Each value is parsed and range-checked as it is met, and the first one that
 * fails ends the parse through Refuse, which builds a result carrying the message. The combination
 * checks wait until the loop has ended, so they see the final options whatever order they were
 * typed in.
 */
#include "apps/glider/options.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "engine/replay/replay.hpp"
#include "game/autoplay/screen_moments.hpp"

namespace {

// A whole number of frames in 1..kMaxFrames, or -1.
long ParseFrameCount(const std::string& v) {
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  // An end still at the start means no digits were read, as with an empty string; a character left
  // over refuses input such as "12x".
  if (end == v.c_str() || *end != '\0' || errno == ERANGE || n < 1 || n > kMaxFrames) return -1;
  return n;
}

// The format must take the number first, here as a double (%g) and in the overload below as a long
// (%ld), then the text as %s. Anything past 511 characters is cut.
std::string Format(const char* format, double number, const std::string& text) {
  char line[512];
  std::snprintf(line, sizeof line, format, number, text.c_str());
  return line;
}

std::string Format(const char* format, long number, const std::string& text) {
  char line[512];
  std::snprintf(line, sizeof line, format, number, text.c_str());
  return line;
}

ParsedOptions Refuse(std::string error, bool showUsage = false) {
  ParsedOptions r;
  r.outcome = ParsedOptions::Outcome::Refused;
  r.error = std::move(error);
  r.showUsage = showUsage;
  return r;
}

// The options followed by a value.
constexpr const char* kValued[] = {"--frames", "--screenshot", "--shots", "--record",
                                   "--replay", "--speed",      "--data-dir", "--config"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const char* UsageText() {
  return "usage: glider [--headless] [--autoplay [N]] [--frames N] [--data-dir DIR] [--config FILE]\n"
         "              [--screenshot DIR [--shots N|NAME,...]] [--record FILE | --replay FILE [--speed X]]\n";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  GameOptions& o = parsed.options;
  const std::size_t argc = args.size();
  for (std::size_t i = 0; i < argc; ++i) {
    const std::string& a = args[i];
    const bool takesValue = std::find(std::begin(kValued), std::end(kValued), a) != std::end(kValued);
    if (takesValue && i + 1 >= argc) return Refuse(a + " needs a value", true);
    // Advancing i here keeps the value from being read as an option. It is taken whatever it looks
    // like: "--record --headless" records to a file named "--headless".
    const std::string v = takesValue ? args[++i] : std::string();
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
      // The count is optional, so the next argument is consumed only if it starts with a digit:
      // "--autoplay --headless" keeps the default of 1 flight.
      if (i + 1 < argc && !args[i + 1].empty() && IsDigit(args[i + 1][0])) {
        char* end = nullptr;
        const long n = std::strtol(args[i + 1].c_str(), &end, 10);
        if (*end != '\0' || n < 1 || n > kMaxAutoplayFlights) return Refuse("--autoplay takes a number of flights from 1");
        o.autoplayFlights = static_cast<int>(n);
        ++i;
      }
    } else if (a == "--frames") {
      o.frames = ParseFrameCount(v);
      if (o.frames < 0) return Refuse(Format("--frames takes a whole number from 1 to %ld, not \"%s\"", kMaxFrames, v));
    } else if (a == "--screenshot") {
      o.screenshotDir = v;
    } else if (a == "--shots") {
      // Frame numbers, or names of the moments of a play-through (ScreenMoments).
      const std::string& list = v;
      std::size_t start = 0;
      // With "60,menu" the first comma is at 2, giving "60" and start 3; no further comma is
      // found, so the end, 7, is used, giving "menu" and start 8, which ends the loop.
      while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, comma - start);
        if (!item.empty() && IsDigit(item[0])) {
          const long n = ParseFrameCount(item);
          if (n < 0) return Refuse(Format("--shots takes frame numbers from 1 to %ld, not \"%s\"", kMaxFrames, item));
          o.shots.push_back(static_cast<std::uint64_t>(n));
        } else {
          o.shotNames.push_back(item);
        }
        start = comma + 1;
      }
      std::vector<std::string> unknown;
      // Built only to have the unrecognised names collected in unknown.
      ScreenMoments check(o.shotNames, &unknown);
      if (!unknown.empty())
        return Refuse("--shots knows frame numbers and " + ScreenMoments::Names() + ", not \"" + unknown.front() + "\"");
    } else if (a == "--record") {
      o.recordFile = v;
    } else if (a == "--replay") {
      o.replayFile = v;
    } else if (a == "--speed") {
      char* end = nullptr;
      o.replaySpeed = std::strtod(v.c_str(), &end);
      // Written as a negated range so that "nan", which strtod accepts and which fails every
      // comparison, is refused too.
      if (end == v.c_str() || *end != '\0' ||
          !(o.replaySpeed >= 0.125 && o.replaySpeed <= eng::ReplayControls::kMaxSpeed))
        return Refuse(Format("--speed takes a factor from 0.125 to %g, not \"%s\"", eng::ReplayControls::kMaxSpeed, v));
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else if (a == "--config") {
      o.configFile = v;
    } else if (a == "--help" || a == "-h") {
      // Returns at once, so later arguments and the combination checks are skipped.
      parsed.outcome = ParsedOptions::Outcome::Help;
      return parsed;
    } else {
      return Refuse("unknown option " + a, true);
    }
  }
  if (!o.screenshotDir.empty() && o.headless)
    return Refuse("--screenshot needs the window; it cannot be used with --headless");
  if ((!o.shots.empty() || !o.shotNames.empty()) && o.screenshotDir.empty()) return Refuse("--shots needs --screenshot DIR");
  if (!o.screenshotDir.empty() && o.shots.empty() && o.shotNames.empty()) {
    if (o.frames == 0) return Refuse("--screenshot needs --shots or --frames to know which frames to write");
    // Without a list, the last frame.
    o.shots.push_back(static_cast<std::uint64_t>(o.frames));
  }
  if (!o.recordFile.empty() && !o.replayFile.empty()) return Refuse("--record and --replay cannot be used together");
  if (o.replayFile.empty() && o.replaySpeed != 1.0) return Refuse("--speed needs --replay");
  if (!o.replayFile.empty() && (o.autoplay || !o.configFile.empty()))
    return Refuse(
        "--replay takes the settings and the scripted player from its file; "
        "--autoplay and --config cannot be used with it");
  return parsed;
}
