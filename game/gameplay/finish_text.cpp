#include "game/gameplay/finish_text.hpp"

#include <string>

#include "game/economy/number_format.hpp"

std::string FinishText::Label(float distance) {
  std::string label;
  WriteLabel(distance, label);
  return label;
}

void FinishText::WriteLabel(float distance, std::string& out) {
  // Assigned in place: the label changes every flying frame and keeps its buffer between them.
  out.assign("距离终点: ");
  out += economy::FormatFixed(distance, 2);
  out += "米";
}

glm::vec2 FinishText::Clamp(glm::vec2 p, glm::vec2 size, float edge) {
  for (int axis = 0; axis < 2; ++axis) {
    if (p[axis] < edge) p[axis] = edge;
    else if (p[axis] > size[axis] - edge) p[axis] = size[axis] - edge;
  }
  return p;
}

void FinishText::FirstFrame() {
  mainCamera = eng::Camera::Main();
  const eng::UiRect* rect = uiText ? uiText->GetComponent<eng::UiRect>() : nullptr;
  // In screen pixels, as the point it limits: the canvas scales its units to the screen.
  edgeBuffer = rect ? rect->screenRect().width() * 0.25f : 0.0f;
}

void FinishText::Frame() {
  if (!uiText || !player) return;
  // The state cameras take turns as the main one: follow the current one, not the first frame's.
  if (eng::Camera* current = eng::Camera::Main()) mainCamera = current;
  const glm::vec3 own = object()->position();
  WriteLabel(glm::distance(own, player->position()), uiText->text);
  if (!mainCamera) return;
  const glm::vec3 p = mainCamera->WorldToScreenPoint(own);
  const eng::World& world = eng::World::Current();
  const glm::vec2 screen(static_cast<float>(world.screenWidth()), static_cast<float>(world.screenHeight()));
  if (eng::UiRect* rect = uiText->GetComponent<eng::UiRect>()) rect->SetPosition(Clamp(glm::vec2(p), screen, edgeBuffer));
}
