#pragma once
// Runs the frame loop without a window: a fixed delta per frame, until a frame limit or a quit request.
#include <cstdint>
#include <functional>

#include "engine/core/world.hpp"

namespace eng {

class HeadlessRunner {
 public:
  explicit HeadlessRunner(World& world, float deltaSeconds = 1.0f / 60.0f) : world_(world), delta_(deltaSeconds) {}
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

}  // namespace eng
