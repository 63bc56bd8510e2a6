#include "game/gameplay/finish_text.hpp"

#include <string>

#include "game/economy/number_format.hpp"

std::string FinishText::Label(float distance) { return "距离终点: " + economy::FormatFixed(distance, 2) + "米"; }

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
  edgeBuffer = rect ? rect->size().x * 0.25f : 0.0f;
}

void FinishText::Frame() {
  if (!uiText || !player) return;
  // The state cameras take turns as the main one: follow the current one, not the first frame's.
  if (eng::Camera* current = eng::Camera::Main()) mainCamera = current;
  const glm::vec3 own = object()->position();
  uiText->text = Label(glm::distance(own, player->position()));
  if (!mainCamera) return;
  const glm::vec3 p = mainCamera->WorldToScreenPoint(own);
  const eng::World& world = eng::World::Current();
  const glm::vec2 screen(static_cast<float>(world.screenWidth()), static_cast<float>(world.screenHeight()));
  if (eng::UiRect* rect = uiText->GetComponent<eng::UiRect>()) rect->SetPosition(Clamp(glm::vec2(p), screen, edgeBuffer));
}
