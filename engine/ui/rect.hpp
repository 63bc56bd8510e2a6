#pragma once
// Layout of the screen-space UI: canvases, rectangles and canvas groups.
//
// Screen coordinates are pixels with the origin at the bottom left, x right, y up. A canvas with
// no canvas above it (a root canvas) covers the whole screen (World::screenWidth/screenHeight).
// Every UI object carries a UiRect laid out inside the rectangle of its nearest ancestor that has
// a UiRect or a Canvas (objects without either in between are transparent to layout):
//
//   size           = (anchorMax - anchorMin) * parent size + sizeDelta
//   anchor point   = the point of the parent rectangle at lerp(anchorMin, anchorMax, pivot)
//   pivot position = anchor point + anchoredPosition          (in the parent's units)
//
// A rectangle's own local coordinates have their origin at its pivot: it spans
// -pivot * size .. (1 - pivot) * size. The scene object's local scale (x, y) scales the rectangle
// and everything below it about the pivot; the object's local position and rotation play no part
// in UI layout (UI rectangles are never rotated).
//
// A root canvas may set a reference resolution: its units are then scaled so the reference size
// fits the screen (width, height or a blend of both, by matchHeight); without one, one unit
// is one pixel.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

// An axis-aligned area: in a rectangle's own units (UiRect::rect) or in screen pixels.
struct UiArea {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class UiRect final : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};      // fractions of the parent rectangle (0,0 bottom left)
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};          // fraction of this rectangle that anchoredPosition places
  glm::vec2 anchoredPosition{0.0f};     // pivot offset from the anchor point, parent units
  glm::vec2 sizeDelta{100.0f, 100.0f};  // size beyond the span of the anchors, own units

  // Own size in own units.
  glm::vec2 size() const;
  // Sets sizeDelta so that size() becomes `size` with the current anchors.
  void SetSize(glm::vec2 size);
  // This rectangle in its own local coordinates (origin at the pivot).
  UiArea rect() const;

  // The pivot on the screen, in pixels.
  glm::vec2 position() const;
  // Moves anchoredPosition so that the pivot lands on `screenPixels`.
  void SetPosition(glm::vec2 screenPixels);
  // Screen pixels per own unit (canvas scale factor times the scales of this object and above).
  glm::vec2 worldScale() const;
  // Corners in screen pixels: bottom left, top left, top right, bottom right.
  std::array<glm::vec2, 4> worldCorners() const;
  UiArea screenRect() const;

  glm::vec2 LocalToScreen(glm::vec2 localPoint) const;
  // False (and outLocal untouched) when the rectangle is scaled to nothing.
  bool ScreenToLocal(glm::vec2 screenPoint, glm::vec2& outLocal) const;
  bool ContainsScreenPoint(glm::vec2 screenPoint) const;

  // The rectangle this one is laid out in, or null for a root canvas or a rectangle under no canvas.
  UiRect* parentRect() const;

 protected:
  // An object has one rectangle: a second one would be laid out but never looked up, so whatever
  // it was meant to size silently keeps the first one's size. Reported as an error.
  void Created() override;
};

// Cuts what is drawn on this object and below it to this object's rectangle (on screen): parts
// outside are neither drawn nor hit by the pointer. Clips nest (their intersection holds).
class RectClip final : public Component {};

// Converts a screen point (pixels) into `rect`'s local coordinates (origin at its pivot). The
// screen-space canvases need no camera. False when the rectangle is scaled to nothing.
bool ScreenPointToLocalPoint(const UiRect& rect, glm::vec2 screenPoint, glm::vec2& outLocalPoint);

// A drawing surface for the UI objects below it. Creating a canvas creates the world's
// UiEventSystem, so pointer events reach its elements without further set-up.
class Canvas final : public Behaviour {
 public:
  // Canvases draw in ascending sortingOrder (higher above lower); equal orders in hierarchy order.
  int sortingOrder = 0;
  // For a canvas inside another one: draw in a batch of its own, ordered by its own sortingOrder
  // (otherwise it is drawn with, and ordered as, the canvas that holds it).
  bool useOwnSortingOrder = false;
  // Root canvases only: the size the UI was laid out for (0, 0: one unit per pixel), and how the
  // scale follows the screen: 0 matches the width, 1 the height, in between a blend.
  glm::vec2 referenceSize{0.0f};
  float matchHeight = 0.0f;

  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The order this canvas draws with: its own for a root or useOwnSortingOrder, else its holder's.
  int EffectiveSortingOrder() const;
  // Pixels per canvas unit (from the root canvas).
  float scaleFactor() const;

 protected:
  void Created() override;
};

// Opacity and pointer blocking for an object and everything below it. Groups multiply: an
// element's opacity is its colour's alpha times the alpha of every group on its object and above.
class CanvasGroup final : public Component {
 public:
  float alpha = 1.0f;          // 0..1
  bool interactable = true;    // false: buttons and toggles below ignore presses
  bool blocksRaycasts = true;  // false: elements below are invisible to pointer hits
};

// Products over the canvas groups on `object` and its ancestors.
float GroupAlpha(const SceneObject& object);
bool GroupsInteractable(const SceneObject& object);
bool GroupsBlockRaycasts(const SceneObject& object);

}  // namespace eng
