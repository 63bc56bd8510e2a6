// The game. Headless with --headless; --frames N stops after N frames; --data-dir DIR chooses where
// the settings store lives; --config FILE reads a settings file over the embedded defaults;
// --autoplay [N] plays from launch by injected input: it accepts the privacy page as a player does,
// reaches the menu and plays N flight cycles (default 1), one line per flight, and exits 0 once all
// N completed (1, with the reason, otherwise); --screenshot DIR writes the window's pictures of the
// frames or the moments (start, menu, flight, result...) --shots lists (default: the last frame)
// as PNG files. --record FILE writes everything that enters the game from outside into FILE;
// --replay FILE plays such a file back with no Java side, no services and no network (in the
// window: Space pauses, N steps, F and S change the speed; --speed X starts at X times real time;
// at its end the window stays open on the last frame, paused, until closed).
// A second copy on the same data folder exits 3 at once.
//
// Before the first scene: the Java side as the setting "hostMode" says (default: the embedded VM
// with the reference host), the development CA for HTTPS (setting "caFile"), the data asset types.
#include <cstdio>
#include <string>
#include <vector>

#include "apps/glider/game_run.hpp"
#include "apps/glider/options.hpp"
#ifndef GLIDER_WITH_WINDOW
#include "apps/glider/window_program.hpp"
#endif

int main(int argc, char** argv) {
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (parsed.outcome) {
    case ParsedOptions::Outcome::Help:
      std::fputs(UsageText(), stderr);
      return 0;
    case ParsedOptions::Outcome::Refused:
      std::fprintf(stderr, "glider: %s\n", parsed.error.c_str());
      if (parsed.showUsage) std::fputs(UsageText(), stderr);
      return 2;
    case ParsedOptions::Outcome::Run:
      break;
  }
#ifdef GLIDER_WITH_WINDOW
  return RunGame(parsed.options, &RunInWindow);
#else
  if (!parsed.options.headless) return RunWindowProgram(GLIDER_WINDOW_PROGRAM, argv);
  return RunGame(parsed.options, nullptr);
#endif
}
