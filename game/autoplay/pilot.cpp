/*
 * Drives a scripted player by feeding one finger into the world's input and timing its steps on
 * world time. A script looks objects up by name, waits on HeldFor, presses, lifts, and ends
 * through Succeed or Fail. The step's start time and frame count restart together, and touching_
 * records whether this player's finger is down, so Lift does nothing without a touch.
 */
#include "game/autoplay/pilot.hpp"

#include <cstdio>

#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"

namespace {

constexpr int kFinger = 0;

}  // namespace

Pilot::Pilot(eng::World& world, Output output) : world_(world), output_(std::move(output)) {
  // Calling an empty std::function throws, so a default goes in here and later calls need no
  // check. A string_view need not end in a null, hence the explicit length.
  if (!output_) output_ = [](std::string_view line) {
      std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
      std::fflush(stdout);  // keeps the script's lines in step with the log on standard error
    };
  start_ = stepStart_ = world_.time();
}

void Pilot::Succeed() { outcome_ = Outcome::Succeeded; }

void Pilot::Fail(std::string why) {
  failure_ = std::move(why);
  output_("autoplay: failed: " + failure_);
  eng::Input::Of(world_).Reset();
  // Reset bypasses Lift, so the flag is cleared by hand; a later Lift would otherwise end a touch
  // that is gone.
  touching_ = false;
  outcome_ = Outcome::Failed;
}

double Pilot::SinceStart() const { return world_.time() - start_; }

void Pilot::RestartStep() {
  stepStart_ = world_.time();
  stepFrames_ = 0;
}

double Pilot::SinceStep() const { return world_.time() - stepStart_; }

// Needs a call every frame. With 0.6 seconds and a last false at 10.0, it turns true from 10.6 on;
// one false at 10.5 moves that to 11.1.
bool Pilot::HeldFor(bool condition, double seconds) {
  if (!condition) {
    RestartStep();
    return false;
  }
  return SinceStep() >= seconds;
}

bool Pilot::InScene(std::string_view sceneName) const { return world_.activeScene().name() == sceneName; }

eng::SceneObject* Pilot::ActiveObject(const char* name) const {
  eng::SceneObject* o = world_.FindByName(name);
  return o && o->activeInHierarchy() ? o : nullptr;
}

glm::vec2 Pilot::ScreenCentre(const eng::SceneObject& o) {
  const eng::UiRect* rect = o.GetComponent<eng::UiRect>();
  return rect ? rect->screenRect().center() : glm::vec2(0.0f);
}

void Pilot::Touch(glm::vec2 at) {
  eng::Input::Of(world_).BeginTouch(kFinger, at);
  touching_ = true;
}

void Pilot::MoveTo(glm::vec2 at) { eng::Input::Of(world_).MoveTouch(kFinger, at); }

void Pilot::Lift() {
  if (!touching_) return;
  eng::Input::Of(world_).EndTouch(kFinger);
  touching_ = false;
}

bool Pilot::Press(const char* name) {
  eng::SceneObject* o = ActiveObject(name);
  // Without a rectangle ScreenCentre gives the origin, and the press would land there instead of
  // failing.
  if (!o || !o->GetComponent<eng::UiRect>()) return false;
  Touch(ScreenCentre(*o));
  return true;
}
