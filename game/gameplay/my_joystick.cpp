/*
 * Turns pointer events into Axis: a press places the base, a drag measures the finger's offset
 * from it in radii, and a release or disabling returns everything to zero. The joystick type
 * decides whether the base moves and hides.
 */
#include "game/gameplay/my_joystick.hpp"

void MyJoyStick::FirstFrame() {
  if (background) background->pivot = center;
  if (handle) {
    handle->anchorMin = center;
    handle->anchorMax = center;
    handle->pivot = center;
    handle->anchoredPosition = glm::vec2(0.0f);
  }
  // Must be recorded before SetMode, which writes this position back to a fixed base.
  if (background) fixedPosition = background->anchoredPosition;
  SetMode();
}

void MyJoyStick::ShowBase(bool shown) {
  if (background && background->object()) background->object()->SetActive(shown);
}

void MyJoyStick::SetMode() {
  switch (joystickType) {
    case JoystickType::Fixed:
      if (background) background->anchoredPosition = fixedPosition;
      ShowBase(true);
      break;
    case JoystickType::Floating:
      if (background) background->anchoredPosition = glm::vec2(0.0f);
      ShowBase(false);
      break;
    // The position is left alone here, since the next press sets it.
    case JoystickType::Dynamic:
      ShowBase(false);
      break;
  }
}

void MyJoyStick::HandlePointerDown(const eng::PointerEvent& event) {
  if (joystickType == JoystickType::Fixed) return;
  const eng::UiRect* own = GetComponent<eng::UiRect>();
  glm::vec2 local(0.0f);
  // If the point cannot be converted, the base appears where it last was.
  if (own && background && eng::ScreenPointToLocalPoint(*own, event.position, local))
    background->anchoredPosition = local;
  ShowBase(true);
  Axis = glm::vec2(0.0f);
}

void MyJoyStick::HandleDrag(const eng::PointerEvent& event) {
  if (!background) return;
  const glm::vec2 radius = background->size() * 0.5f;
  if (radius.x == 0.0f || radius.y == 0.0f) return;  // a base of no size gives no direction
  // With a radius of 100 on both axes, a finger 50 to the right gives (0.5, 0).
  input = (event.position - background->position()) / radius;
  const float magnitude = glm::length(input);
  const glm::vec2 normalised = magnitude > 0.00001f ? input / magnitude : glm::vec2(0.0f);
  // May shorten input to length 1, so it has to run before the knob and Axis take their values
  // from it.
  HandleInput(magnitude, normalised, radius);
  if (handle) handle->anchoredPosition = radius * input;
  Axis = input;
}

void MyJoyStick::HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius) {
  // At magnitude 1.5 and threshold 0.1 the base moves 1.4 radii towards the finger.
  if (joystickType == JoystickType::Dynamic && magnitude > MoveThreshold && background)
    background->anchoredPosition += normalised * (magnitude - MoveThreshold) * radius;
  if (magnitude > 1.0f) input = normalised;
}

void MyJoyStick::HandlePointerUp(const eng::PointerEvent&) { Release(); }

void MyJoyStick::Disabled() { Release(); }

// Shared by lifting the finger and disabling, so a window closed in mid-drag does not leave the
// plane turning.
void MyJoyStick::Release() {
  if (joystickType != JoystickType::Fixed) ShowBase(false);
  input = glm::vec2(0.0f);
  if (handle) handle->anchoredPosition = glm::vec2(0.0f);
  Axis = glm::vec2(0.0f);
}
