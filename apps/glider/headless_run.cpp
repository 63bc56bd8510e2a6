// The frames without a window.
#include <chrono>
#include <thread>

#include "apps/glider/game_run.hpp"

int RunHeadless(GameRun& run) {
  eng::World& world = run.world;
  ScriptedPlayer* pilot = run.pilot;
  eng::Player* player = run.player;
  // Without a window the loop still keeps real time: the host answers and the servers reply on
  // the wall clock, so a frame budget means the same span of play as on a device. A scripted
  // flight without a window needs no wall clock: it runs the same fixed frames as fast as it can.
  auto afterFrame = [&run, pilot, &world] {
    run.marks.AfterFrame();
    if (pilot && pilot->AfterFrame()) world.Quit();
    if (run.recorder) run.recorder->AfterFrame(world);
  };
  const auto limit = static_cast<std::uint64_t>(run.options.frames);
  std::uint64_t ran = 0;
  if (player) {
    // The recorded frames as fast as they run: everything from outside is in the file.
    while ((limit == 0 || ran < limit) && !player->finished(world)) {
      player->BeforeFrame(world);
      world.Tick(eng::kFrameSeconds);
      ++ran;
      afterFrame();
      player->AfterFrame(world);
    }
  } else if (!pilot) {
    ran = eng::PacedRunner::RunRealTime(world, limit, afterFrame);
  } else {
    // The scripted player keeps the wall clock only while it waits for answers that come in real
    // time (the host on the start pages, the last requests to the servers).
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(eng::kFrameSeconds));
    auto next = Clock::now();
    ran = eng::HeadlessRunner(world).Run(limit, [&] {
      afterFrame();
      if (!pilot->needsWallClock()) {
        next = Clock::now();
        return;
      }
      next += frame;
      std::this_thread::sleep_until(next);
    });
  }
  eng::Log::Info("glider: " + std::to_string(ran) + " frames, scene " + world.activeScene().name());
  return pilot && run.judgePilot ? (pilot->succeeded() ? 0 : 1) : 0;
}
