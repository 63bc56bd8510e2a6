#pragma once
// The joystick's turn of the plane, shared by the launched and flying states.
#include <glm/glm.hpp>

#include "engine/core/scene_object.hpp"

// Turns `body` about its own right axis by axis.y × modifier × dt degrees, then about its own
// forward axis by −(axis.x × modifier × dt) degrees. A zero turn leaves the pose unwritten, so a
// resting joystick does not move the body's pose under the physics.
inline void TurnPlane(eng::SceneObject& body, glm::vec2 axis, float modifier, float dt) {
  const float pitch = axis.y * modifier * dt;
  const float roll = -(axis.x * modifier * dt);
  if (pitch != 0.0f) body.Rotate(glm::vec3(pitch, 0.0f, 0.0f));
  if (roll != 0.0f) body.Rotate(glm::vec3(0.0f, 0.0f, roll));
}
