#pragma once
// The plane's touch relay and crash detector, on the plane's body: finger presses on the plane's
// collider go to Plane, and the first collision in flight publishes Crashed and, 2 s later, swaps
// the flight window for the result window (once per plane: the wreck collides many times).
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/pointer.hpp"

class Plane;

class PlaneDragSendToPlane : public eng::Behaviour, public eng::PointerDownHandler, public eng::PointerUpHandler {
 public:
  static constexpr float kResultDelaySeconds = 2.0f;

  eng::Ref<Plane> plane;
  bool hasFailed = false;

  void FirstFrame() override;
  void HandlePointerDown(const eng::PointerEvent& event) override;
  void HandlePointerUp(const eng::PointerEvent& event) override;
  void CollisionStarted(const eng::Collision& collision) override;
  // What a collision does: in flight the plane crashes; once crashed, the result window follows
  // (once). Also how the world's bounds end a flight.
  void Crash();

 private:
  eng::Routine Fail();
};
