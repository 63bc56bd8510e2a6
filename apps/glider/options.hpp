#pragma once
// The game's command line, read into GameOptions with no side effects: nothing is logged, opened or
// checked on disk here (the run does that), so the same arguments always give the same answer.
//
//   const ParsedOptions parsed = ParseOptions({argv + 1, argv + argc});
//   if (parsed.outcome == ParsedOptions::Outcome::Refused) ... "glider: " + parsed.error
#include <cstdint>
#include <string>
#include <vector>

struct GameOptions {
  bool headless = false;
  bool autoplay = false;  // play flight cycles from launch by injected input, then quit
  int autoplayFlights = 1;
  long frames = 0;  // 0: no limit
  std::string dataDir;
  std::string configFile;
  std::string screenshotDir;
  std::vector<std::uint64_t> shots;    // frame numbers to picture
  std::vector<std::string> shotNames;  // moments of a play-through to picture (ScreenMoments)
  std::string recordFile;
  std::string replayFile;
  double replaySpeed = 1.0;
};

struct ParsedOptions {
  enum class Outcome {
    Run,      // `options` holds what to run
    Help,     // print the usage, exit 0
    Refused,  // print "glider: " + `error`, the usage if `showUsage`, exit 2
  };
  Outcome outcome = Outcome::Run;
  GameOptions options;
  std::string error;  // without the program's name and the line end
  bool showUsage = false;
};

// Frame counts: at 60 frames a second the largest is some 190 days of play.
inline constexpr long kMaxFrames = 1000000000L;
// Flights of one scripted run.
inline constexpr int kMaxAutoplayFlights = 100000;

// `args` are the arguments after the program's name. The first fault found, in the order of the
// arguments, is the one reported; the combinations are checked after every option has been read.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// The usage lines, each ending in a line end.
const char* UsageText();
