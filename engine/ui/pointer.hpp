#pragma once
// Pointer events and the small interfaces a component implements to receive them.
//
// The UiEventSystem delivers each event to every live component that implements the matching
// interface on the receiving object (in component order). Handlers run on the main thread during
// the systems' BeginFrame; they may change the scene freely (destruction is deferred anyway).
#include <glm/glm.hpp>

namespace eng {

struct PointerEvent {
  glm::vec2 position{0.0f};       // screen pixels, origin bottom left
  glm::vec2 delta{0.0f};          // pixels moved since the previous frame (drag), else 0
  int pointerId = 0;              // the touch's id (Input::kMouseTouchId for the mouse)
  glm::vec2 pressPosition{0.0f};  // where the pointer went down
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void HandlePointerDown(const PointerEvent& event) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void HandlePointerUp(const PointerEvent& event) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void HandleDrag(const PointerEvent& event) = 0;
};

// A press and a release on the same receiver.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void HandlePointerClick(const PointerEvent& event) = 0;
};

}  // namespace eng
