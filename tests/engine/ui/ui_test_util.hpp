#pragma once
// Small builders for UI scenes in tests: a root canvas and boxes placed by their bottom-left corner.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"

namespace uitest {

inline eng::SceneObject* MakeCanvas(const std::string& name, int sortingOrder, eng::SceneObject* parent = nullptr) {
  eng::SceneObject* o = eng::SceneObject::Create(name, parent);
  auto* c = o->AddComponent<eng::Canvas>();
  c->sortingOrder = sortingOrder;
  auto* r = o->AddComponent<eng::UiRect>();
  if (parent) {  // a nested canvas fills its parent
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
  }
  return o;
}

// A rectangle whose bottom-left corner sits at `corner` from its parent's bottom-left corner.
inline eng::SceneObject* Box(const std::string& name, eng::SceneObject* parent, glm::vec2 corner, glm::vec2 size,
                             bool image = true) {
  eng::SceneObject* o = eng::SceneObject::Create(name, parent);
  auto* r = o->AddComponent<eng::UiRect>();
  r->anchorMin = r->anchorMax = r->pivot = {0, 0};
  r->anchoredPosition = corner;
  r->sizeDelta = size;
  if (image) o->AddComponent<eng::Image>();
  return o;
}

// Records every pointer event it gets as "name:kind".
class PointerRecorder : public eng::Behaviour,
                        public eng::PointerDownHandler,
                        public eng::PointerUpHandler,
                        public eng::DragHandler,
                        public eng::PointerClickHandler {
 public:
  explicit PointerRecorder(std::vector<std::string>* j) : journal(j) {}
  std::vector<std::string>* journal;
  void HandlePointerDown(const eng::PointerEvent& e) override { Note("down", e); }
  void HandlePointerUp(const eng::PointerEvent& e) override { Note("up", e); }
  void HandleDrag(const eng::PointerEvent& e) override { Note("drag", e); }
  void HandlePointerClick(const eng::PointerEvent& e) override { Note("click", e); }

 private:
  void Note(const char* kind, const eng::PointerEvent& e) {
    auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    std::string s = name() + ":" + kind + "@" + n(e.position.x) + "," + n(e.position.y);
    if (std::string(kind) == "drag") s += " d" + n(e.delta.x) + "," + n(e.delta.y);
    journal->push_back(s);
  }
};

}  // namespace uitest
