#pragma once
// The moments of a play-through worth a screenshot, by name: each is reached when its condition
// has held for a while (animations settled), and is taken once.
//
//   ScreenMoments moments({"menu", "flight", "result"});
//   options.nextScreenshot = [&] { return moments.Next(world); };  // before each frame
//
// A new screen is one line in the table of screen_moments.cpp.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.hpp"

class ScreenMoments {
 public:
  struct Moment {
    const char* name;
    int holdFrames;                            // frames the condition must hold before the picture
    std::function<bool(eng::World&)> reached;  // main thread, between frames
  };
  // Every moment known, in the order a play-through meets them.
  static const std::vector<Moment>& All();
  // The names of All(), comma-separated (for usage texts).
  static std::string Names();

  // Watches for the named moments; `unknown` receives the names that are not in the table.
  explicit ScreenMoments(const std::vector<std::string>& names, std::vector<std::string>* unknown = nullptr);

  // Call between frames: the name of the moment to shoot in the coming frame, or empty.
  std::string Next(eng::World& world);
  // The moments not yet taken.
  std::vector<std::string> Missing() const;

 private:
  struct Watch {
    const Moment* moment;
    int held = 0;
    bool taken = false;
  };
  std::vector<Watch> watches_;
};
