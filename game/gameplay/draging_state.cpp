/*
 * Moves the plane with the first touch and keeps its height.
 */
#include "game/gameplay/draging_state.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "game/gameplay/plane.hpp"

void DragingState::OnUpdate() {
  eng::Input& input = eng::Input::Get();
  if (!plane || input.touchCount() == 0) return;
  const glm::vec2 d = input.GetTouch(0).deltaPosition;
  const glm::vec3 p = plane->object()->position();
  // A 40-pixel move is 2 units, so from x = 9 the plane stops at 10.
  const float x = std::clamp(p.x + d.x * kUnitsPerPixel, -10.0f, 10.0f);
  const float z = std::clamp(p.z + d.y * kUnitsPerPixel, 0.0f, 11.0f);
  plane->object()->SetPosition(glm::vec3(x, p.y, z));
}
