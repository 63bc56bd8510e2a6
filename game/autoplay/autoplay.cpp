/*
 * Runs one flight as a state machine that AfterFrame advances once per frame, each step either
 * making one touch action or waiting for the plane to reach a state. Go changes step and restarts
 * the step's clock and frame count, on which the waits, the drag and Steer depend. A callback on
 * the plane collects its published states, which decide whether an early crash still counts as a
 * flight. Every path ends in Succeed or Fail.
 */
#include "game/autoplay/autoplay.hpp"

#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/flight_content.hpp"
#include "game/core/scene_names.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/my_joystick.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/windows.hpp"

namespace {

constexpr int kDragFrames = 10;
constexpr float kDragPixelsPerFrame = 20.0f;  // 200 px down: the plane comes back 10 m
constexpr int kSteerRampFrames = 8;

}  // namespace

Autoplay::Autoplay(eng::World& world, Output output) : Autoplay(world, std::move(output), Options{}) {}

Autoplay::Autoplay(eng::World& world, Output output, Options options)
    : Pilot(world, std::move(output)), options_(options) {}

Autoplay::~Autoplay() {
  // The callback is bound to this object, so it must come off the plane before the object goes.
  if (plane_) plane_->OnStateChanged.Remove(Callback<PlaneStateType>::Bind<&Autoplay::OnStateChanged>(this));
}

void Autoplay::OnStateChanged(PlaneStateType t) {
  states_.push_back(t);
  Say("autoplay: state " + std::string(PlaneStateTypeName(t)));
}

void Autoplay::Go(Step next) {
  step_ = next;
  RestartStep();
}

// Searches the history, not the current state, because a plane that flew may already be Crashed
// when the script looks.
bool Autoplay::Flew() const {
  for (PlaneStateType t : states_)
    if (t == PlaneStateType::Flying) return true;
  return false;
}

// Runs over many frames from a fresh step: frame 0 presses, frames 1 to 8 move out, later frames
// hold until the time is up, then it lifts and returns true. While the joystick is not ready the
// frame is not counted, so the press is tried again. holdSeconds is compared with the time since
// the step began.
bool Autoplay::Steer(glm::vec2 offset, double holdSeconds) {
  if (stepFrames() == 0) {
    const MyJoyStick* stick = plane_ ? plane_->MyJoyStick() : nullptr;
    if (!stick || !stick->isActiveAndEnabled()) return false;  // its window is still opening
    press_ = ScreenCentre(*stick->object());
    Touch(press_);
  } else if (stepFrames() <= kSteerRampFrames) {
    // The offset grows linearly: at frame 4 of 8 an offset of 45 px has reached 22.5 px. The cast
    // keeps the division from truncating to 0.
    MoveTo(press_ + offset * (static_cast<float>(stepFrames()) / kSteerRampFrames));
  } else if (SinceStep() >= holdSeconds) {
    Lift();
    return true;
  }
  CountFrame();
  return false;
}

bool Autoplay::AfterFrame() {
  if (finished()) return true;
  if (SinceStart() > kTimeoutSeconds) {
    Fail("no result window after " + std::to_string(static_cast<int>(kTimeoutSeconds)) + " s");
    return true;
  }
  // Every step after WaitForPlay uses plane_ without a check of its own, so this test has to come
  // before the switch.
  if (step_ != Step::WaitForPlay && !plane_) {
    Fail("the plane is gone");
    return true;
  }

  switch (step_) {
    case Step::WaitForPlay: {
      if (!InScene(scene_names::kPlay)) break;
      Plane* plane = Plane::Instance();
      eng::SceneObject* button = world().FindByName(flight_content::kStartFlyButtonName);
      // The upgrade window's opening animation is over once the button has sat still a moment.
      if (!plane || !button || !button->activeInHierarchy() || SinceStep() < 1.0) break;
      plane_ = plane;
      // Subscribed before the tap, so that the states the tap leads to are recorded.
      plane->OnStateChanged.Add(Callback<PlaneStateType>::Bind<&Autoplay::OnStateChanged>(this));
      Say("autoplay: start-fly");
      Touch(ScreenCentre(*button));
      Go(Step::TapStart);
      break;
    }
    // The lift comes one call after the touch, so press and release fall in different frames.
    case Step::TapStart:
      Lift();
      Go(Step::WaitAttached);
      break;
    case Step::WaitAttached:
      // The half second counts from the start of the step, not from the attachment. Once attached
      // the step can no longer fail, only wait out the rest.
      if (plane_->CurrentStateType() == PlaneStateType::Attached && SinceStep() >= 0.5) Go(Step::PressPlane);
      else if (SinceStep() > 5.0) Fail("start-fly did not attach the plane");
      break;
    case Step::PressPlane: {
      const eng::Camera* camera = eng::Camera::Main();
      if (!camera) {
        Fail("no camera to find the plane on screen");
        break;
      }
      const glm::vec3 p = camera->WorldToScreenPoint(plane_->object()->position());
      press_ = glm::vec2(p.x, p.y);
      Say("autoplay: finger down on the plane");
      Touch(press_);
      Go(Step::Drag);
      break;
    }
    case Step::Drag:
      // Only the first move waits for Dragging, for up to 1 s; once frames are counted the state
      // is no longer checked.
      if (stepFrames() == 0 && plane_->CurrentStateType() != PlaneStateType::Dragging) {
        if (SinceStep() > 1.0) Fail("the press on the plane did not start the drag");
        break;
      }
      CountFrame();
      press_.y -= kDragPixelsPerFrame;
      MoveTo(press_);
      if (stepFrames() >= kDragFrames) Go(Step::Release);
      break;
    case Step::Release:
      if (SinceStep() < 0.2) break;
      Say("autoplay: release");
      Lift();
      Go(Step::WaitLaunched);
      break;
    case Step::WaitLaunched:
      if (plane_->CurrentStateType() == PlaneStateType::Launched) {
        // A plane that is Launched early in the step waits here until 0.4 s; the failure below
        // applies only to other states.
        if (SinceStep() >= 0.4) Go(options_.steer ? Step::SteerLaunch : Step::WaitFlying);
      } else if (SinceStep() > 1.0) {
        Fail("letting go did not launch the plane");
      }
      break;
    case Step::SteerLaunch:
      // A little to the right during the launch.
      if (Steer(glm::vec2(45.0f, 0.0f), 0.6)) Go(Step::WaitFlying);
      break;
    case Step::WaitFlying:
      if (plane_->CurrentStateType() == PlaneStateType::Flying) {
        if (SinceStep() >= 0.2) Go(options_.steer ? Step::SteerFlight : Step::WaitResult);
      } else if (plane_->CurrentStateType() == PlaneStateType::Crashed && Flew()) {
        Go(Step::WaitResult);  // ended as soon as it flew: launched out of the world
      } else if (plane_->CurrentStateType() == PlaneStateType::Crashed || SinceStep() > 5.0) {
        Fail("the plane did not reach powered flight");
      }
      break;
    case Step::SteerFlight:
      // Back to the left and a touch of nose-down while the engine pushes.
      if (plane_->CurrentStateType() != PlaneStateType::Flying || Steer(glm::vec2(-30.0f, 20.0f), 1.0)) {
        // Needed when the plane leaves Flying in the middle of the hold; when Steer returned true
        // it has already lifted.
        Lift();
        Go(Step::WaitResult);
      }
      break;
    case Step::WaitResult: {
      const ResultWnd* result = world().FindFirst<ResultWnd>();
      if (!result || !result->Visible()) break;
      // Read in the first frame that finds the window visible, so distance() keeps that value.
      distance_ = DistanceMgr::Instance()->distance;
      Say("autoplay: result window open");
      std::string published;
      for (PlaneStateType t : states_) published += (published.empty() ? "" : " ") + std::string(PlaneStateTypeName(t));
      Say("autoplay: states " + published);
      Say("autoplay: distance " + std::to_string(distance_) + " 米");
      Succeed();
      break;
    }
  }
  return finished();
}
