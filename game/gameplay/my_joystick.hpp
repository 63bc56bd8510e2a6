#pragma once
// The on-screen joystick that steers the plane: a UI behaviour on the joystick's own rectangle that
// turns a finger's drag into Axis, a two-axis value inside the unit circle (x right, y up).
//
// The base (background) sets the radius: half its size per axis, so a non-square base scales the
// axes differently. Fixed: the base stays where the scene put it. Floating: the base jumps to the
// finger on press and hides on release. Dynamic: as floating, and the base slides after a finger
// pulled more than MoveThreshold radii from its centre.
//
// Axis is (0, 0) at creation, after every press and release, and once the widget is disabled (its
// window closed); it holds the last drag value and does not decay by itself.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

enum class JoystickType : std::int32_t {
  Fixed = 0,
  Floating = 1,
  Dynamic = 2,
};

class MyJoyStick : public eng::Behaviour,
                   public eng::PointerDownHandler,
                   public eng::DragHandler,
                   public eng::PointerUpHandler {
 public:
  JoystickType joystickType = JoystickType::Fixed;
  // The joystick base; its size sets the radius.
  eng::Ref<eng::UiRect> background;
  // The knob, positioned relative to the base.
  eng::Ref<eng::UiRect> handle;
  // The base's anchored position recorded on the first frame.
  glm::vec2 fixedPosition{0.0f};
  // Dynamic mode: how far (in radii) the finger may pull before the base follows.
  float MoveThreshold = 0.1f;
  // The output: length at most 1.
  glm::vec2 Axis{0.0f};
  // The last raw offset, in radii.
  glm::vec2 input{0.0f};
  // Pivot and anchor used for base and knob.
  glm::vec2 center{0.5f, 0.5f};

  // Applies joystickType to the base.
  void SetMode();
  // Dynamic-mode follow of the base, then the clamp onto the unit circle.
  void HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius);

  void FirstFrame() override;
  void HandlePointerDown(const eng::PointerEvent& event) override;
  void HandleDrag(const eng::PointerEvent& event) override;
  void HandlePointerUp(const eng::PointerEvent& event) override;

 protected:
  // A closed window lets go of the joystick.
  void Disabled() override;

 private:
  void Release();
  void ShowBase(bool shown);
};
