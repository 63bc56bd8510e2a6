// The frames in the window (only in the build with the window).
#include <algorithm>

#include "apps/glider/game_run.hpp"
#include "engine/desktop/desktop.hpp"
#include "game/autoplay/screen_moments.hpp"

namespace {

// A replay in the window: real time times the chosen speed, paused or stepped by its keys. With
// `holdAtEnd` the window stays open on the last frame, paused, until the player closes it.
class ReplayPacing final : public eng::FramePacing {
 public:
  ReplayPacing(eng::Player& player, eng::World& world, bool holdAtEnd)
      : player_(player), world_(world), holdAtEnd_(holdAtEnd) {}
  int FramesNow(double wallSeconds) override {
    eng::ReplayControls& c = player_.controls();
    const double elapsed = last_ < 0 ? 1.0 / 60.0 : wallSeconds - last_;
    last_ = wallSeconds;
    if (player_.finished(world_)) return 0;
    if (c.paused) {
      credit_ = 0.0;
      const int steps = c.stepRequests;
      c.stepRequests = 0;
      return steps;
    }
    // At most a bounded batch per pass: a slow machine plays slower rather than stalling.
    credit_ = std::min(credit_ + elapsed * 60.0 * c.speed, static_cast<double>(kMaxFramesPerPass));
    const int n = static_cast<int>(credit_);
    credit_ -= n;
    return n;
  }
  void BeforeFrame() override { player_.BeforeFrame(world_); }
  std::string Title() override { return "Glider " + player_.Status(world_); }
  std::string Overlay() override { return player_.Overlay(world_); }
  bool HoldWhenDone() override {
    // Only the end of the recording holds: a divergence, or the game quitting before, ends the run.
    if (!holdAtEnd_ || !player_.divergence().empty() || world_.frameCount() != player_.endFrame()) return false;
    if (!holding_) {
      holding_ = true;
      eng::Log::Info("replay: paused at the end, frame " + std::to_string(world_.frameCount()) +
                     "; close the window to quit");
    }
    return true;
  }

 private:
  static constexpr int kMaxFramesPerPass = 96;
  eng::Player& player_;
  eng::World& world_;
  bool holdAtEnd_;
  bool holding_ = false;
  double last_ = -1.0;
  double credit_ = 0.0;
};

}  // namespace

int RunInWindow(GameRun& run) {
  const GameOptions& o = run.options;
  eng::World& world = run.world;
  ScriptedPlayer* pilot = run.pilot;
  eng::Player* player = run.player;
  eng::DesktopOptions options;
  options.maxFrames = static_cast<std::uint64_t>(o.frames);
  options.renderScale = static_cast<float>(eng::Config::Number("renderScale", 1.0));
  options.screenshotDir = o.screenshotDir;
  options.screenshotFrames = o.shots;
  ScreenMoments moments(o.shotNames);
  if (!o.shotNames.empty()) options.nextScreenshot = [&] { return moments.Next(world); };
  std::unique_ptr<ReplayPacing> pacing;
  if (player) {
    // A run of a given length or for pictures ends at its end; otherwise the window stays.
    const bool holdAtEnd = o.frames == 0 && o.screenshotDir.empty();
    pacing = std::make_unique<ReplayPacing>(*player, world, holdAtEnd);
    options.pacing = pacing.get();
    // Pictures of a replay: every frame drawn, as fast as drawing goes.
    if (!o.screenshotDir.empty()) {
      options.maxFps = 0;
      options.vsync = false;
    }
  }
  int exitCode = eng::RunDesktop(world, options, [&] {
    run.marks.AfterFrame();
    if (pilot && pilot->AfterFrame()) world.Quit();
    if (run.recorder) run.recorder->AfterFrame(world);
    if (player) {
      player->AfterFrame(world);
      if (player->finished(world)) world.Quit();
    }
  });
  run.windowOpened = exitCode == 0;
  // Closing the window ends a replay early: not a difference from the recording.
  if (player && run.windowOpened && world.frameCount() < player->endFrame() && player->divergence().empty())
    eng::Log::Info("replay: stopped at frame " + std::to_string(world.frameCount()) + " of " +
                   std::to_string(player->endFrame()));
  for (const std::string& name : moments.Missing())
    if (run.windowOpened) eng::Log::Warning("glider: no screenshot \"" + name + "\": the run did not reach it");
  eng::Log::Info("glider: " + std::to_string(world.frameCount()) + " frames, scene " + world.activeScene().name());
  if (exitCode == 0 && pilot && run.judgePilot) exitCode = pilot->succeeded() ? 0 : 1;
  return exitCode;
}
