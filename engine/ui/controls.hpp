#pragma once
// Buttons and toggles. Both need a raycast-target graphic on their object or below it to be hit.
//
// Copying a control (instantiating a template) copies its settings, not its listeners: listeners
// belong to the objects that subscribed, which are not part of the copy.
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer.hpp"

namespace eng {

class Button : public Behaviour, public PointerDownHandler, public PointerUpHandler, public PointerClickHandler {
 public:
  Button() = default;
  Button(const Button& other) : Behaviour(other), interactable(other.interactable) {}

  bool interactable = true;
  // Runs when a press and release land on this button while it is interactable.
  Event<> onClick;

  // Own flag, active and enabled, and every canvas group above allows interaction.
  bool IsInteractable() const;
  // Between a press on this button and its release (for the pressed look).
  bool isPressed() const { return pressed_; }

  void HandlePointerDown(const PointerEvent& event) override;
  void HandlePointerUp(const PointerEvent& event) override;
  void HandlePointerClick(const PointerEvent& event) override;

 protected:
  void Disabled() override { pressed_ = false; }

 private:
  bool pressed_ = false;
};

class Toggle : public Behaviour, public PointerClickHandler {
 public:
  Toggle() = default;
  Toggle(const Toggle& other)
      : Behaviour(other), interactable(other.interactable), checkmark(other.checkmark), isOn_(other.isOn_) {}

  bool interactable = true;
  // Enabled while the toggle is on (may be empty).
  Ref<Graphic> checkmark;
  // Runs with the new value whenever isOn changes through SetIsOn or a click.
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  bool IsInteractable() const;

  void HandlePointerClick(const PointerEvent& event) override;

 protected:
  void Enabled() override { ShowCheckmark(); }

 private:
  void ShowCheckmark();
  bool isOn_ = false;
};

}  // namespace eng
