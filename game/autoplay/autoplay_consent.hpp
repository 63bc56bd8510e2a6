#pragma once
// The scripted player's first step, from launch to the menu: it waits on the start page and, when
// the privacy page shows (a first start), presses its accept button through injected input as a
// finger would. On a later start the page moves on by itself. Done once the menu scene is active.
//
//   ConsentPilot consent(world);            // the start scene is loaded
//   runner.Run(0, [&] { consent.AfterFrame(); });
//
// Main thread only; the world must outlive the pilot.
#include "engine/core/core.hpp"
#include "game/autoplay/pilot.hpp"

class ConsentPilot : public Pilot {
 public:
  // Seconds of game time from launch to the menu before the pilot gives up.
  static constexpr double kTimeoutSeconds = 60.0;
  // The privacy page is read this long before the press.
  static constexpr double kReadSeconds = 0.5;

  explicit ConsentPilot(eng::World& world, Output output = {});

  // Call once after every frame. True once finished.
  bool AfterFrame();

  // Whether the privacy page was shown and accepted (false on a later start).
  bool accepted() const { return accepted_; }

 private:
  // Read: the page has shown without a break since the step began.
  enum class Step { WaitForPage, Read, Press, WaitForMenu };
  void Go(Step next);

  Step step_ = Step::WaitForPage;
  bool accepted_ = false;
};
