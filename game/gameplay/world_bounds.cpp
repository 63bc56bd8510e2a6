/*
 * Checks the flying plane against a box at the end of each frame and, the first time it is
 * outside, ends the flight through the crash relay.
 */
#include "game/gameplay/world_bounds.hpp"

#include <cstdio>

#include "engine/core/log.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/plane_drag_send_to_plane.hpp"

// A NaN coordinate fails its comparisons and so counts as outside.
bool WorldBounds::Contains(glm::vec3 p) const {
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

void WorldBounds::LateFrame() {
  if (planeLeft_) return;
  Plane* plane = Plane::Instance();
  // Only a flight can end: the launch's 3 s ignore collisions too, and the check comes once it flies.
  if (!plane || plane->CurrentStateType() != PlaneStateType::Flying) return;
  const glm::vec3 p = plane->RB ? plane->RB->position() : plane->object()->position();
  if (Contains(p)) return;
  // Set before the relay is called, so the exit is logged and handled once.
  planeLeft_ = true;
  char where[96];
  // Very large coordinates can need more than 96 characters; snprintf then cuts the text short and
  // still terminates it.
  std::snprintf(where, sizeof where, "(%.0f, %.0f, %.0f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  eng::Log::Info(std::string("WorldBounds: 飞机飞出世界边界 ") + where + ", 飞行结束");
  if (auto* relay = plane->object()->GetComponent<PlaneDragSendToPlane>()) relay->Crash();
  else eng::Log::Warning("WorldBounds: 飞机没有 PlaneDragSendToPlane, 无法结束飞行");
}
