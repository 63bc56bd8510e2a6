#pragma once
// A run of the game from parsed options: the data folder's lock, the replay or the recording, the
// settings, the Java side and the store, then the frames, headless (RunHeadless) or in the window
// (RunInWindow, only in the build with the window), and the verdicts at the end.
#include <memory>
#include <string>

#include "apps/glider/options.hpp"
#include "engine/core/core.hpp"
#include "engine/replay/replay.hpp"
#include "game/autoplay/autoplay_consent.hpp"
#include "game/autoplay/autoplay_cycles.hpp"

// The scripted player: consent and the menu first (ConsentPilot), then the flight cycles.
class ScriptedPlayer {
 public:
  ScriptedPlayer(eng::World& world, int flights) : world_(world), consent_(world), flights_(flights) {}
  // True once finished.
  bool AfterFrame();
  bool succeeded() const { return consent_.succeeded() && flight_ && flight_->succeeded(); }
  bool finished() const { return consent_.finished() && (!consent_.succeeded() || (flight_ && flight_->finished())); }
  // Why it did not succeed, once finished.
  std::string failure() const;
  // The start scene and a rewarded video wait for the host's answers, which come on the wall clock;
  // the flights do not.
  bool needsWallClock() const {
    return !consent_.finished() || drainStart_ >= 0.0 || (flight_ && flight_->waitingOnOutside());
  }

 private:
  eng::World& world_;
  ConsentPilot consent_;
  int flights_;
  std::unique_ptr<AutoplayCycles> flight_;
  static constexpr double kDrainSeconds = 10.0;
  double drainStart_ = -1.0;  // game time the flight ended
};

// One line when the first frame is done and one when the menu scene is first active, so that a
// start-up can be timed from outside (bench/startup_memory.py) as the lines arrive.
class StartupMarks {
 public:
  explicit StartupMarks(eng::World& world) : world_(world) {}
  void AfterFrame();

 private:
  eng::World& world_;
  bool firstFrame_ = false;
  bool menu_ = false;
};

// What the frame loops share, set up by RunGame.
struct GameRun {
  const GameOptions& options;
  eng::World& world;
  ScriptedPlayer* pilot;     // with --autoplay
  StartupMarks& marks;
  eng::Recorder* recorder;   // with --record
  eng::Player* player;       // with --replay
  // A recording that stopped before its end line stops the scripted player midway: its verdict
  // says nothing about the replay.
  bool judgePilot = true;
  bool windowOpened = true;  // false: the reason is logged already
};

// The frames without a window; the exit code.
int RunHeadless(GameRun& run);
// The frames in the window; the exit code.
int RunInWindow(GameRun& run);

// Everything after the options; the process's exit code. `windowRun` runs the frames of a run
// without --headless (null in the build without the window, which hands such runs on).
int RunGame(GameOptions options, int (*windowRun)(GameRun&));
