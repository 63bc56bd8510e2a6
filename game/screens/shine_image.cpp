/*
 * Shifts its object right frame by frame and returns it to the recorded start once past the sweep
 * distance.
 */
#include "game/screens/shine_image.hpp"

#include "engine/ui/ui.hpp"

glm::vec3 ShineImage::Position() const {
  if (const auto* rect = GetComponent<eng::UiRect>()) return glm::vec3(rect->anchoredPosition, 0.0f);
  return object()->position();
}

void ShineImage::SetPosition(glm::vec3 p) {
  if (auto* rect = GetComponent<eng::UiRect>()) rect->anchoredPosition = glm::vec2(p);
  else object()->SetPosition(p);
}

void ShineImage::FirstFrame() { startPosition = Position(); }

void ShineImage::Frame() {
  glm::vec3 p = Position();
  p.x += speed * eng::World::Current().deltaTime();
  // Overshoot is dropped: from a start of 0 with the defaults, a step to 1003 lands on 0, not on
  // 3.
  SetPosition(p.x > startPosition.x + distanceToRight ? startPosition : p);
}
