#pragma once
// Breaks the plane's model apart when it crashes: the joints that hold the parts go, and every body
// gets a small push away from the plane's centre.
#include "engine/core/core.hpp"
#include "game/gameplay/plane_state_type.hpp"

class Plane;

class PlaneExplodeParts : public eng::Behaviour {
 public:
  static constexpr float kExplosionForce = 10.0f;  // N at the centre
  static constexpr float kExplosionRadius = 5.0f;  // m

  // The Plane on its own object.
  eng::Ref<Plane> plane;

  // Plane state handler: a crash explodes the parts.
  void CheckFalling(PlaneStateType t);
  // Destroys every joint on its object and children, then pushes every body there once.
  void ExplodeParts();

  void FirstFrame() override;

 protected:
  void Destroyed() override;
};
