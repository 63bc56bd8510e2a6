/*
 * Turns pointer events into button clicks and toggle changes, checking interactability at the
 * click itself, so a control disabled after the press does not fire.
 */
#include "engine/ui/controls.hpp"

#include "engine/ui/event_system.hpp"
#include "engine/ui/rect.hpp"

namespace eng {

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && object() && GroupsInteractable(*object());
}

void Button::HandlePointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }

void Button::HandlePointerUp(const PointerEvent&) { pressed_ = false; }

void Button::HandlePointerClick(const PointerEvent&) {
  if (!IsInteractable()) return;
  // Looked up without being required: in a world that has no event system, onClick still runs.
  if (auto* ui = World::Current().FindSystem<UiEventSystem>()) ui->buttonClicked.Invoke();
  onClick.Invoke();
}

bool Toggle::IsInteractable() const {
  return interactable && isActiveAndEnabled() && object() && GroupsInteractable(*object());
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // Value and checkmark change before the listeners run, so a listener that reads isOn() gets the
  // new value.
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowCheckmark();
}

void Toggle::ShowCheckmark() {
  if (Graphic* g = checkmark.get()) g->SetEnabled(isOn_);
}

void Toggle::HandlePointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace eng
