#pragma once
// The scripted player's first step, from launch to the menu: it waits on the start page and, when
// the privacy page shows (a first start), presses its accept button through injected input as a
// finger would. On a later start the page moves on by itself. Done once the menu scene is active.
//
//   ConsentPilot consent(world);            // the start scene is loaded
//   runner.Run(0, [&] { consent.AfterFrame(); });
//
// Main thread only; the world must outlive the pilot.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/core.hpp"

class ConsentPilot {
 public:
  using Output = std::function<void(std::string_view line)>;

  // Seconds of game time from launch to the menu before the pilot gives up.
  static constexpr double kTimeoutSeconds = 60.0;
  // The privacy page is read this long before the press.
  static constexpr double kReadSeconds = 0.5;

  explicit ConsentPilot(eng::World& world, Output output = {});

  // Call once after every frame. True once finished.
  bool AfterFrame();

  bool finished() const { return step_ == Step::Done || step_ == Step::Failed; }
  bool succeeded() const { return step_ == Step::Done; }
  // Whether the privacy page was shown and accepted (false on a later start).
  bool accepted() const { return accepted_; }
  const std::string& failure() const { return failure_; }

 private:
  enum class Step { WaitForPage, Press, WaitForMenu, Done, Failed };
  void Go(Step next);

  eng::World& world_;
  Output output_;
  Step step_ = Step::WaitForPage;
  double start_ = 0.0;
  double shownAt_ = -1.0;
  bool accepted_ = false;
  std::string failure_;
};
