// The game's command line: every option, its value checks and the combinations refused, read
// without running anything.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/glider/options.hpp"
#include "game/autoplay/screen_moments.hpp"

namespace {

using Outcome = ParsedOptions::Outcome;

// Cuts a line at whitespace, without quoting: "--frames 3" gives {"--frames", "3"}. Runs of blanks
// collapse, so an empty argument or one holding a space cannot be written this way.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> args;
  std::istringstream in(line);
  for (std::string a; in >> a;) args.push_back(a);
  return args;
}

TEST(GameOptions, NoArgumentsRunTheWindowWithTheDefaults) {
  // The list holds the arguments without the program name: its first element is already read as an
  // option, as the "--bogus" refusal shows.
  const ParsedOptions p = ParseOptions({});
  ASSERT_EQ(p.outcome, Outcome::Run);
  const GameOptions& o = p.options;
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.autoplay);
  // The count is 1 even with autoplay off, so it does not tell by itself whether autoplay was
  // asked for.
  EXPECT_EQ(o.autoplayFlights, 1);
  // 0 means that no frame count was given: --frames refuses anything below 1, so the option cannot
  // produce it.
  EXPECT_EQ(o.frames, 0);
  EXPECT_TRUE(o.dataDir.empty() && o.configFile.empty() && o.screenshotDir.empty());
  EXPECT_TRUE(o.recordFile.empty() && o.replayFile.empty());
  EXPECT_TRUE(o.shots.empty() && o.shotNames.empty());
  EXPECT_EQ(o.replaySpeed, 1.0);
}

TEST(GameOptions, EachOptionLandsInItsField) {
  struct Case {
    const char* line;
    // Looks at the fields its line is about and folds them into one bool, so a failure names the
    // line, not the field that differed.
    std::function<bool(const GameOptions&)> holds;
  };
  // The largest accepted values stand here and their neighbours among the refusals: 100000 flights
  // pass and 100001 do not, 1000000000 frames pass and 1000000001 do not. The speeds 0.125, 2.5
  // and 64 are exact in binary, so comparing them with == holds.
  const Case cases[] = {
      {"--headless", [](const GameOptions& o) { return o.headless; }},
      {"--autoplay", [](const GameOptions& o) { return o.autoplay && o.autoplayFlights == 1; }},
      {"--autoplay 7", [](const GameOptions& o) { return o.autoplay && o.autoplayFlights == 7; }},
      {"--autoplay 100000", [](const GameOptions& o) { return o.autoplayFlights == 100000; }},
      // A value that does not start with a digit is the next option, not the count.
      {"--autoplay --headless", [](const GameOptions& o) { return o.autoplay && o.autoplayFlights == 1 && o.headless; }},
      {"--frames 1", [](const GameOptions& o) { return o.frames == 1; }},
      {"--frames 1000000000", [](const GameOptions& o) { return o.frames == 1000000000L; }},
      {"--data-dir /d", [](const GameOptions& o) { return o.dataDir == "/d"; }},
      {"--config c.json", [](const GameOptions& o) { return o.configFile == "c.json"; }},
      {"--record r.replay", [](const GameOptions& o) { return o.recordFile == "r.replay"; }},
      {"--replay r.replay", [](const GameOptions& o) { return o.replayFile == "r.replay" && o.replaySpeed == 1.0; }},
      {"--replay r.replay --speed 0.125", [](const GameOptions& o) { return o.replaySpeed == 0.125; }},
      {"--replay r.replay --speed 64", [](const GameOptions& o) { return o.replaySpeed == 64.0; }},
      {"--speed 2.5 --replay r.replay", [](const GameOptions& o) { return o.replaySpeed == 2.5; }},
      // Frame numbers and moments mix in one list, in their order.
      {"--screenshot s --shots 5,menu,12,result",
       [](const GameOptions& o) {
         // The one list is sorted by kind: 5 and 12 go to shots, menu and result to shotNames.
         // Each keeps its own order, but whether menu stood before or after 12 is lost.
         return o.screenshotDir == "s" && o.shots == std::vector<std::uint64_t>{5, 12} &&
                o.shotNames == std::vector<std::string>{"menu", "result"};
       }},
      // Without a list, the last frame of the run.
      {"--screenshot s --frames 40",
       [](const GameOptions& o) { return o.shots == std::vector<std::uint64_t>{40} && o.shotNames.empty(); }},
      // The last of a repeated option holds.
      {"--frames 3 --frames 9", [](const GameOptions& o) { return o.frames == 9; }},
      {"--headless --autoplay 2 --frames 600 --data-dir d --config c --record r",
       [](const GameOptions& o) {
         // Recording goes together with the scripted player and a settings file, both of which
         // --replay refuses.
         return o.headless && o.autoplayFlights == 2 && o.frames == 600 && o.dataDir == "d" && o.configFile == "c" &&
                o.recordFile == "r";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ParsedOptions p = ParseOptions(Split(c.line));
    // ASSERT leaves the whole test, so the first refused line hides the cases after it; a failing
    // predicate below lets the loop go on.
    ASSERT_EQ(p.outcome, Outcome::Run) << p.error;
    EXPECT_TRUE(c.holds(p.options));
  }
}

TEST(GameOptions, HelpAsksForTheUsage) {
  // Help wins over its neighbours here: a valid option before it, and in "--help --bogus" an
  // unknown option after it that would be refused on its own.
  for (const char* line : {"--help", "-h", "--headless --help", "--help --bogus"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ParseOptions(Split(line)).outcome, Outcome::Help);
  }
  // The usage text is pinned to the character, line breaks and indent included, so a new option
  // there means changing this literal too.
  EXPECT_EQ(std::string(UsageText()),
            "usage: glider [--headless] [--autoplay [N]] [--frames N] [--data-dir DIR] [--config FILE]\n"
            "              [--screenshot DIR [--shots N|NAME,...]] [--record FILE | --replay FILE [--speed X]]\n");
}

TEST(GameOptions, RefusalsSayWhy) {
  struct Case {
    // Separate strings rather than a line for Split, since {"--frames", ""} needs an empty
    // argument to reach the parser.
    std::vector<std::string> args;
    std::string error;
    // True where an option is unknown or lacks its value, false where a value or a combination is
    // refused.
    bool showUsage;
  };
  // Asked for rather than written out, so a new moment does not break the expected messages;
  // "menu" must remain a name and "lobby" must not become one.
  const std::string moments = ScreenMoments::Names();
  // In --shots, 7x starts with a digit and gets the frame-number message, while lobby and the
  // empty item between two commas get the one with the names. 99999999999999999999 does not fit in
  // 64 bits, so it must be refused and not wrap to some valid count. nan compares false with both
  // 0.125 and 64, so a plain below-or-above check would let it through.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus", true},
      {{"--headless", "frames"}, "unknown option frames", true},
      // Every option that takes a value, given none.
      {{"--frames"}, "--frames needs a value", true},
      {{"--screenshot"}, "--screenshot needs a value", true},
      {{"--shots"}, "--shots needs a value", true},
      {{"--record"}, "--record needs a value", true},
      {{"--replay"}, "--replay needs a value", true},
      {{"--speed"}, "--speed needs a value", true},
      {{"--data-dir"}, "--data-dir needs a value", true},
      {{"--config"}, "--config needs a value", true},
      // The flight count.
      {{"--autoplay", "0"}, "--autoplay takes a number of flights from 1", false},
      {{"--autoplay", "100001"}, "--autoplay takes a number of flights from 1", false},
      {{"--autoplay", "3x"}, "--autoplay takes a number of flights from 1", false},
      {{"--autoplay", "99999999999999999999"}, "--autoplay takes a number of flights from 1", false},
      // Frame counts.
      {{"--frames", "0"}, "--frames takes a whole number from 1 to 1000000000, not \"0\"", false},
      {{"--frames", "1000000001"}, "--frames takes a whole number from 1 to 1000000000, not \"1000000001\"", false},
      {{"--frames", "99999999999999999999"},
       "--frames takes a whole number from 1 to 1000000000, not \"99999999999999999999\"", false},
      {{"--frames", "ten"}, "--frames takes a whole number from 1 to 1000000000, not \"ten\"", false},
      {{"--frames", "-5"}, "--frames takes a whole number from 1 to 1000000000, not \"-5\"", false},
      {{"--frames", "5s"}, "--frames takes a whole number from 1 to 1000000000, not \"5s\"", false},
      {{"--frames", ""}, "--frames takes a whole number from 1 to 1000000000, not \"\"", false},
      // The pictures' list.
      {{"--shots", "0"}, "--shots takes frame numbers from 1 to 1000000000, not \"0\"", false},
      {{"--shots", "5,7x"}, "--shots takes frame numbers from 1 to 1000000000, not \"7x\"", false},
      {{"--shots", "menu,lobby"}, "--shots knows frame numbers and " + moments + ", not \"lobby\"", false},
      {{"--shots", "menu,,result"}, "--shots knows frame numbers and " + moments + ", not \"\"", false},
      // The replay's speed.
      {{"--speed", "0.1"}, "--speed takes a factor from 0.125 to 64, not \"0.1\"", false},
      {{"--speed", "100"}, "--speed takes a factor from 0.125 to 64, not \"100\"", false},
      {{"--speed", "fast"}, "--speed takes a factor from 0.125 to 64, not \"fast\"", false},
      {{"--speed", "2x"}, "--speed takes a factor from 0.125 to 64, not \"2x\"", false},
      {{"--speed", "nan"}, "--speed takes a factor from 0.125 to 64, not \"nan\"", false},
      // Combinations.
      {{"--headless", "--screenshot", "s", "--shots", "5"},
       "--screenshot needs the window; it cannot be used with --headless", false},
      {{"--shots", "5"}, "--shots needs --screenshot DIR", false},
      {{"--shots", "menu"}, "--shots needs --screenshot DIR", false},
      {{"--screenshot", "s"}, "--screenshot needs --shots or --frames to know which frames to write", false},
      {{"--record", "a", "--replay", "b"}, "--record and --replay cannot be used together", false},
      {{"--headless", "--speed", "4"}, "--speed needs --replay", false},
      {{"--replay", "r", "--autoplay"},
       "--replay takes the settings and the scripted player from its file; --autoplay and --config cannot be used "
       "with it",
       false},
      {{"--replay", "r", "--config", "c"},
       "--replay takes the settings and the scripted player from its file; --autoplay and --config cannot be used "
       "with it",
       false},
      // The first fault in the order of the arguments is the one named.
      {{"--frames", "x", "--bogus"}, "--frames takes a whole number from 1 to 1000000000, not \"x\"", false},
      {{"--bogus", "--frames", "x"}, "unknown option --bogus", true},
      // A bad value is named before a combination that cannot work.
      {{"--headless", "--screenshot", "s", "--speed", "0"}, "--speed takes a factor from 0.125 to 64, not \"0\"", false},
      // The combinations in their order: the pictures before the replay.
      {{"--headless", "--screenshot", "s", "--record", "a", "--replay", "b"},
       "--screenshot needs the window; it cannot be used with --headless", false},
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets make an empty argument visible: {"--frames", ""} is traced as " [--frames] []".
    for (const std::string& a : c.args) line += " [" + a + "]";
    SCOPED_TRACE(line);
    const ParsedOptions p = ParseOptions(c.args);
    ASSERT_EQ(p.outcome, Outcome::Refused);
    // The whole text is compared, so with two faults this also checks which one is reported: for
    // --frames x --bogus it must be the frames message.
    EXPECT_EQ(p.error, c.error);
    EXPECT_EQ(p.showUsage, c.showUsage);
  }
}

}  // namespace
