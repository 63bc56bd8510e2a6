#pragma once
// The UI draw order and the routing of pointer presses.
//
// Draw order (back to front), which is also hit order reversed: canvases that draw in a batch of
// their own (root canvases and those with useOwnSortingOrder) in ascending sortingOrder, equal orders
// in hierarchy order (the active scene before the objects kept across loads); inside a batch, the
// elements in hierarchy order, depth first, so a later sibling draws above an earlier one and a
// child above its parent. Only live elements (active object, enabled component) under a live
// canvas take part.
//
// Pointer routing (UiEventSystem, in the systems' BeginFrame after Input's): the pointer is the
// first touch (the mouse's left button on the desktop, see Input). When it goes down:
//   1. the hit is the topmost raycast-target element whose screen rectangle (cut to its clip, see
//      RectClip) holds the point,
//      skipping elements below a canvas group with blocksRaycasts false; when no UI element is
//      hit, the world raycaster (if set) is asked for a 3D object;
//   2. the down goes to the nearest object, from the hit up through its ancestors, that has a live
//      PointerDownHandler; drags go to the nearest DragHandler, the up to the object that took
//      the down (or, when nothing took it, to the nearest PointerUpHandler); these receivers are
//      fixed at the press and keep getting the pointer's events wherever it moves;
//   3. a drag is sent in every frame in which the pressed pointer moved (before the up when it
//      moved in its last frame); the up is sent when the pointer is lifted or canceled;
//   4. on lifting (not canceling), a click goes to the nearest PointerClickHandler of the press
//      when the element under the pointer leads to that same handler object.
// A receiver that has been destroyed or deactivated in the meantime is skipped.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.hpp"
#include "engine/core/world.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/pointer.hpp"
#include "engine/ui/rect.hpp"

namespace eng {

struct UiDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;   // the canvas whose batch the element draws in
  int sortingOrder = 0;       // of that batch
  UiArea screenRect;          // pixels
  glm::vec2 scale{1.0f};      // pixels per canvas unit at the element (font sizes, borders)
  glm::vec4 color{1.0f};      // the graphic's colour with alpha = its opacity through the groups
  bool blocksRaycasts = true;  // false when a canvas group above lets the pointer through
  bool clipped = false;        // a RectClip on the element's object or above cuts it to `clip`
  UiArea clip;                 // pixels, when clipped

  // Whether the element shows at the point: inside its rectangle and its clip.
  bool Holds(glm::vec2 screenPoint) const { return screenRect.Contains(screenPoint) && (!clipped || clip.Contains(screenPoint)); }
};

// The live UI elements of the world in draw order. Items point at components: they are valid until
// the end of the frame in which the list was built (destruction runs there). Keeps its buffers
// between builds, so a steady frame allocates nothing.
class UiDrawList {
 public:
  void Build(World& world);
  const std::vector<UiDrawItem>& items() const { return items_; }
  // The topmost raycast target holding the point, or null.
  const UiDrawItem* Hit(glm::vec2 screenPoint) const;

 private:
  struct Batch {
    Canvas* canvas;
    int order;
  };
  void FindBatches(SceneObject& o);
  struct Clip {
    bool on = false;
    UiArea area;
  };
  void Emit(SceneObject& o, const Batch& batch, float alpha, bool blocks, Clip clip, bool batchRoot);
  std::vector<Batch> batches_;
  std::vector<UiDrawItem> items_;
};

class UiEventSystem final : public System {
 public:
  // Asked for a 3D object under a screen point when a press hits no UI element.
  using WorldRaycaster = std::function<SceneObject*(glm::vec2 screenPoint)>;

  explicit UiEventSystem(World& world);
  static UiEventSystem& Of(World& world) { return world.GetSystem<UiEventSystem>(); }
  static UiEventSystem& Get() { return Of(World::Current()); }

  void SetWorldRaycaster(WorldRaycaster raycaster) { raycaster_ = std::move(raycaster); }

  // Raised for every click an interactable button takes, before its own onClick (the game's
  // click sound listens here, so no button needs wiring of its own).
  Event<> buttonClicked;

  // The object of the topmost UI element under the point, or null.
  SceneObject* RaycastUi(glm::vec2 screenPoint);
  // The UI element, or else the world raycaster's object, under the point.
  SceneObject* Raycast(glm::vec2 screenPoint);
  // The draw list as last built (by a raycast or BuildDrawList).
  const UiDrawList& BuildDrawList();

  bool isPressed() const { return pressed_; }
  // The object hit when the current press went down (null when it hit nothing).
  SceneObject* pressedObject() const { return pressHit_.get(); }

  void BeginFrame(World& world) override;
  void SceneUnloading(World& world) override;

 private:
  void Press(const Touch& touch);
  void Drag(const Touch& touch);
  void Release(const Touch& touch, bool canceled);

  World& world_;
  WorldRaycaster raycaster_;
  UiDrawList list_;
  bool pressed_ = false;
  int pointerId_ = 0;
  glm::vec2 pressPosition_{0.0f};
  glm::vec2 lastPosition_{0.0f};
  Ref<SceneObject> pressHit_;
  Ref<SceneObject> downReceiver_;
  Ref<SceneObject> upReceiver_;
  Ref<SceneObject> dragReceiver_;
  Ref<SceneObject> clickReceiver_;
};

}  // namespace eng
