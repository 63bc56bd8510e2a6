#pragma once
// Frame loops. Game frames always advance by one fixed 1/60 s: the flight adds its push every frame,
// so a frame length that followed the display would make the distance depend on the machine.
//
// HeadlessRunner ticks as fast as it can (tests, the scripted player). FrameClock paces game frames
// to the wall clock: one game frame per 1/60 s of wall time, several per drawn frame when drawing is
// slower, at most kMaxFramesPerDraw; time beyond that is dropped with a warning. PacedRunner puts
// both together for a loop that draws (the desktop window) or sleeps (headless in real time).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace eng {

inline constexpr float kFrameSeconds = 1.0f / 60.0f;

class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world, float deltaSeconds = kFrameSeconds) : world_(world), delta_(deltaSeconds) {}
  // Ticks until `maxFrames` frames ran (0: no limit) or the game asked to quit; returns frames run.
  std::uint64_t Run(std::uint64_t maxFrames, const std::function<void()>& afterFrame = {}) {
    std::uint64_t n = 0;
    while ((maxFrames == 0 || n < maxFrames) && !world_.quitRequested()) {
      world_.Tick(delta_);
      ++n;
      if (afterFrame) afterFrame();
    }
    return n;
  }

 private:
  World& world_;
  float delta_;
};

// Which game frames are due at a given wall time. Pure bookkeeping on the times it is handed, so a
// test can play any display rate without waiting.
class FrameClock {
 public:
  static constexpr int kMaxFramesPerDraw = 4;  // a drawn frame may lag down to 15 Hz and keep time
  // How often a machine that cannot keep up is reported, at most (wall seconds).
  static constexpr double kReportInterval = 5.0;

  explicit FrameClock(double wallStart) : origin_(wallStart), lastReport_(wallStart - kReportInterval) {}

  // Game frames due by `wallNow` (0 to kMaxFramesPerDraw). A backlog beyond the bound is dropped,
  // so the game slows down rather than racing to catch up, and a warning says so.
  int Due(double wallNow) {
    // Frame k is due at origin + k/60; counted, not summed, so no rounding piles up over an hour.
    // The nanosecond of slack makes a frame drawn exactly on its due time count as due.
    const double elapsed = (wallNow - origin_) / kPeriod + 1e-9;
    const auto dueTotal = elapsed < 0 ? 0 : static_cast<std::uint64_t>(elapsed) + 1;
    if (dueTotal <= issued_) return 0;
    std::uint64_t n = dueTotal - issued_;
    if (n > static_cast<std::uint64_t>(kMaxFramesPerDraw)) {
      const std::uint64_t missed = n - kMaxFramesPerDraw;
      n = kMaxFramesPerDraw;
      dropped_ += missed;
      droppedSinceReport_ += missed;
      // The clock restarts from here: the dropped frames are never run.
      origin_ += static_cast<double>(missed) * kPeriod;
      if (wallNow - lastReport_ >= kReportInterval) {
        Log::Warning("frame clock: the machine cannot keep up; " + std::to_string(droppedSinceReport_) +
                     " game frames dropped (the game runs slower than real time)");
        lastReport_ = wallNow;
        droppedSinceReport_ = 0;
      }
    }
    issued_ += n;
    return static_cast<int>(n);
  }
  // Wall time at which the next game frame is due.
  double nextDue() const { return origin_ + static_cast<double>(issued_) * kPeriod; }
  // Game frames dropped so far because drawing fell too far behind.
  std::uint64_t dropped() const { return dropped_; }

 private:
  static constexpr double kPeriod = 1.0 / 60.0;
  double origin_;
  std::uint64_t issued_ = 0;  // frames handed out since origin_
  double lastReport_;
  std::uint64_t dropped_ = 0;
  std::uint64_t droppedSinceReport_ = 0;
};

// Runs the game frames that are due, drawing only the last of them (the world's systems render once
// per drawn frame, not once per game frame).
class PacedRunner {
 public:
  PacedRunner(World& world, double wallStart) : world_(world), clock_(wallStart) {}

  // Ticks the frames due by `wallNow`, calling `afterFrame` after each, stopping early once the game
  // asks to quit or `frameLimit` frames ran in all (0: no limit). Returns the frames run now.
  int RunDue(double wallNow, const std::function<void()>& afterFrame = {}, std::uint64_t frameLimit = 0) {
    int due = clock_.Due(wallNow);
    if (frameLimit != 0) due = static_cast<int>(std::min<std::uint64_t>(due, frameLimit > frames_ ? frameLimit - frames_ : 0));
    int ran = 0;
    for (int i = 0; i < due; ++i) {
      if (world_.quitRequested()) break;
      const bool last = i + 1 == due;
      world_.Tick(kFrameSeconds, last);
      ++frames_;
      ++ran;
      if (afterFrame) afterFrame();
    }
    return ran;
  }
  bool finished(std::uint64_t frameLimit) const {
    return world_.quitRequested() || (frameLimit != 0 && frames_ >= frameLimit);
  }
  std::uint64_t frames() const { return frames_; }
  FrameClock& clock() { return clock_; }

  // Headless in real time: runs frames as the wall clock makes them due, sleeping in between, until
  // `frameLimit` frames ran (0: no limit) or the game asked to quit. Returns the frames run.
  static std::uint64_t RunRealTime(World& world, std::uint64_t frameLimit, const std::function<void()>& afterFrame = {}) {
    using Clock = std::chrono::steady_clock;
    const auto origin = Clock::now();
    auto seconds = [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
    PacedRunner runner(world, 0.0);
    while (!runner.finished(frameLimit)) {
      runner.RunDue(seconds(), afterFrame, frameLimit);
      if (runner.finished(frameLimit)) break;
      const double wait = runner.clock().nextDue() - seconds();
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    return runner.frames();
  }

 private:
  World& world_;
  FrameClock clock_;
  std::uint64_t frames_ = 0;
};

}  // namespace eng
