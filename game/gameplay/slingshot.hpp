#pragma once
// The slingshot's elastic band, drawn every frame between two points. The band shape is 2 units
// long along its own up axis at scale 1; it is stretched to span the points (at least 0.5 long).
// 0.8 s after the launch the band's right end snaps to its rest point.
#include "engine/core/core.hpp"
#include "game/gameplay/plane_state_type.hpp"

class Plane;

class Slingshot : public eng::Behaviour {
 public:
  static constexpr float kMinLength = 0.5f;
  static constexpr float kSnapDelaySeconds = 0.8f;

  // The band's two ends.
  eng::Ref<eng::SceneObject> leftPoint;
  eng::Ref<eng::SceneObject> rightPoint;
  // The band's visible shape.
  eng::Ref<eng::SceneObject> rope;
  // The band's rest point, which replaces rightPoint after the launch.
  eng::Ref<eng::SceneObject> target;

  // Plane state handler: a launch schedules ChangePoint once, 0.8 s later.
  void Break(PlaneStateType state);
  // Makes target the band's right end (for good: a new play scene starts over).
  void ChangePoint();

  void FirstFrame() override;
  void Frame() override;

 protected:
  void Destroyed() override;

 private:
  eng::Ref<Plane> subscribed;
};
