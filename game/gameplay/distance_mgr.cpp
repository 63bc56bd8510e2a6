/*
 * Measures and publishes the distance each frame until the crash.
 */
#include "game/gameplay/distance_mgr.hpp"

#include "game/gameplay/plane.hpp"

void DistanceMgr::Frame() {
  Plane* plane = Plane::Instance();
  if (!plane || plane->CurrentStateType() == PlaneStateType::Crashed) return;
  // The object's position stands in when the plane has no body.
  const glm::vec3 p = plane->RB ? plane->RB->position() : plane->object()->position();
  distance = static_cast<int>(glm::length(p));
  OnDistanceUpdated.Invoke(distance);
}
