/*
 * Turns anchors, pivots and scales into screen pixels, and answers canvas and canvas group
 * questions by walking up the object tree. A geometry query resolves a Frame recursively: the root
 * canvas starts from the screen size and its scale factor, and each rectangle below derives its
 * frame from its layout parent's. Nothing is cached, so a changed field or screen size shows in
 * the next call, at the cost of a walk up the ancestors each time.
 */
#include "engine/ui/rect.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/event_system.hpp"

namespace eng {
namespace {

// A rectangle resolved to the screen: where its pivot is, pixels per own unit, own size and pivot.
struct Frame {
  glm::vec2 origin{0.0f};
  glm::vec2 scale{1.0f};
  glm::vec2 size{0.0f};
  glm::vec2 pivot{0.0f};
};

// Zero when there is no current world; scaleFactor then falls back to 1.
glm::vec2 ScreenSize() {
  const World* w = World::CurrentOrNull();
  return w ? glm::vec2(static_cast<float>(w->screenWidth()), static_cast<float>(w->screenHeight())) : glm::vec2(0.0f);
}

// Size is in units, so size times scale gives back the screen: 1920 pixels at factor 1.5 are 1280
// units. With the origin at pivot * screen, the frame covers the whole screen whatever the pivot
// is.
Frame ScreenFrame(float factor, glm::vec2 pivot) {
  const glm::vec2 screen = ScreenSize();
  Frame f;
  f.scale = glm::vec2(factor);
  f.size = factor > 0.0f ? screen / factor : screen;
  f.pivot = pivot;
  f.origin = pivot * screen;
  return f;
}

// The local scale of an object passed over here never enters a frame, so it does not affect the
// layout below it.
const SceneObject* LayoutParent(const SceneObject& o) {
  for (const SceneObject* p = o.parent(); p; p = p->parent())
    if (p->GetComponent<UiRect>() || p->GetComponent<Canvas>()) return p;
  return nullptr;
}

Frame FrameOf(const SceneObject& o);

// The frame `o` is laid out in: its layout parent's, or the bare screen for a rectangle under no canvas.
Frame ParentFrameOf(const SceneObject& o) {
  const SceneObject* parentObject = LayoutParent(o);
  return parentObject ? FrameOf(*parentObject) : ScreenFrame(1.0f, glm::vec2(0.0f));
}

Frame FrameOf(const SceneObject& o) {
  const UiRect* r = o.GetComponent<UiRect>();
  // A root canvas takes only the pivot from its UiRect; anchors, sizeDelta and local scale are
  // ignored.
  if (const Canvas* c = o.GetComponent<Canvas>(); c && c->isRootCanvas())
    return ScreenFrame(c->scaleFactor(), r ? r->pivot : glm::vec2(0.5f));
  const Frame parent = ParentFrameOf(o);
  // A nested canvas without a rectangle hands its parent's frame on unchanged.
  if (!r) return parent;
  Frame f;
  f.size = (r->anchorMax - r->anchorMin) * parent.size + r->sizeDelta;
  f.pivot = r->pivot;
  const glm::vec2 parentMin = -parent.pivot * parent.size;
  // In the parent's local units, whose origin is the parent's pivot. For a parent 200 wide with
  // pivot 0.5, anchors 0.25..0.75 and own pivot 0 give -100 + 200 * 0.25 = -50.
  const glm::vec2 anchor = parentMin + parent.size * (r->anchorMin + (r->anchorMax - r->anchorMin) * r->pivot);
  // Uses the parent's scale alone, so an object's own scale resizes it about its pivot without
  // moving the pivot.
  f.origin = parent.origin + parent.scale * (anchor + r->anchoredPosition);
  f.scale = parent.scale * glm::vec2(o.localScale());
  return f;
}

Frame FrameOf(const UiRect& r) {
  // With no object there is no parent to span, so sizeDelta alone is the size, at one pixel per
  // unit.
  return r.object() ? FrameOf(*r.object()) : Frame{glm::vec2(0.0f), glm::vec2(1.0f), r.sizeDelta, r.pivot};
}

}  // namespace

// ---- UiRect --------------------------------------------------------------------------------

glm::vec2 UiRect::size() const { return FrameOf(*this).size; }

void UiRect::SetSize(glm::vec2 s) { sizeDelta += s - size(); }

UiArea UiRect::rect() const {
  const Frame f = FrameOf(*this);
  return UiArea{-f.pivot * f.size, (glm::vec2(1.0f) - f.pivot) * f.size};
}

glm::vec2 UiRect::position() const { return FrameOf(*this).origin; }

void UiRect::SetPosition(glm::vec2 screenPixels) {
  if (!object()) return;
  // The pivot moves by the screen offset expressed in the parent's units.
  const glm::vec2 s = ParentFrameOf(*object()).scale;
  const glm::vec2 d = screenPixels - FrameOf(*object()).origin;
  // On an axis where the parent's scale is zero no offset could move the pivot, so that coordinate
  // is kept. At scale 2, a 10 pixel move adds 5 units.
  if (s.x != 0.0f) anchoredPosition.x += d.x / s.x;
  if (s.y != 0.0f) anchoredPosition.y += d.y / s.y;
}

glm::vec2 UiRect::worldScale() const { return FrameOf(*this).scale; }

std::array<glm::vec2, 4> UiRect::worldCorners() const {
  const Frame f = FrameOf(*this);
  // The corners follow the rectangle's own axes: under a negative scale lo lies beyond hi on the
  // screen.
  const glm::vec2 lo = f.origin + f.scale * (-f.pivot * f.size);
  const glm::vec2 hi = f.origin + f.scale * ((glm::vec2(1.0f) - f.pivot) * f.size);
  return {glm::vec2(lo.x, lo.y), glm::vec2(lo.x, hi.y), glm::vec2(hi.x, hi.y), glm::vec2(hi.x, lo.y)};
}

UiArea UiRect::screenRect() const {
  const auto c = worldCorners();
  // A negative scale mirrors the rectangle; the area stays ordered.
  return UiArea{glm::min(c[0], c[2]), glm::max(c[0], c[2])};
}

glm::vec2 UiRect::LocalToScreen(glm::vec2 localPoint) const {
  const Frame f = FrameOf(*this);
  return f.origin + f.scale * localPoint;
}

bool UiRect::ScreenToLocal(glm::vec2 screenPoint, glm::vec2& outLocal) const {
  const Frame f = FrameOf(*this);
  if (f.scale.x == 0.0f || f.scale.y == 0.0f) return false;
  outLocal = (screenPoint - f.origin) / f.scale;
  return true;
}

void UiRect::Created() {
  // The lookup yields the object's first rectangle, so only a later one gets past this line.
  if (!object() || object()->GetComponent<UiRect>() == this) return;
  std::string path = object()->name();
  for (const SceneObject* p = object()->parent(); p; p = p->parent()) path = p->name() + "/" + path;
  Log::Error("UI: \"" + Log::Outside(path) + "\" has a second rectangle; only the first one lays it out");
}

bool UiRect::ContainsScreenPoint(glm::vec2 screenPoint) const { return screenRect().Contains(screenPoint); }

// Passing over a nested canvas that has no rectangle agrees with FrameOf, where such a canvas only
// relays its parent's frame.
UiRect* UiRect::parentRect() const {
  if (!object()) return nullptr;
  if (const Canvas* c = object()->GetComponent<Canvas>(); c && c->isRootCanvas()) return nullptr;
  for (const SceneObject* p = object()->parent(); p; p = p->parent())
    if (auto* r = p->GetComponent<UiRect>()) return r;
  return nullptr;
}

bool ScreenPointToLocalPoint(const UiRect& rect, glm::vec2 screenPoint, glm::vec2& outLocalPoint) {
  return rect.ScreenToLocal(screenPoint, outLocalPoint);
}

// ---- Canvas --------------------------------------------------------------------------------

bool Canvas::isRootCanvas() const {
  if (!object()) return true;
  for (const SceneObject* p = object()->parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  if (!object()) return root;
  // No early exit: the last match is the topmost canvas.
  for (const SceneObject* p = object()->parent(); p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return root;
}

// Climbs from canvas to canvas until one has useOwnSortingOrder or has none above it. A nested
// canvas with order 9 and no flag, under a root with order 5, gives 5.
int Canvas::EffectiveSortingOrder() const {
  if (useOwnSortingOrder || !object()) return sortingOrder;
  for (const SceneObject* p = object()->parent(); p; p = p->parent())
    if (const auto* c = p->GetComponent<Canvas>()) return c->EffectiveSortingOrder();
  return sortingOrder;
}

float Canvas::scaleFactor() const {
  const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
  const glm::vec2 ref = root->referenceSize;
  const glm::vec2 screen = ScreenSize();
  // Keeps zero and negative sizes out of the divisions and logarithms below.
  if (ref.x <= 0.0f || ref.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
  // Blend in log space so that halfway between "twice as wide" and "half as tall" is 1.
  const float m = std::clamp(root->matchHeight, 0.0f, 1.0f);
  const float lw = std::log2(screen.x / ref.x);
  const float lh = std::log2(screen.y / ref.y);
  // For a reference of 800x600 on a 1600x600 screen, lw is 1 and lh is 0: matchHeight 0 gives 2, 1
  // gives 1, and 0.5 gives about 1.41.
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::Created() {
  // Called for its side effect; the result is dropped.
  if (World* w = World::CurrentOrNull()) w->GetSystem<UiEventSystem>();
}

// ---- CanvasGroup ---------------------------------------------------------------------------

namespace {
// Visits the object's own groups first, then each ancestor's, including several on one object. A
// group awaiting destruction is skipped, so it stops counting at once.
template <class F>
void ForEachGroupUpwards(const SceneObject& object, F&& f) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (const auto& c : o->components())
      if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->destroyPending()) f(*g);
}
}  // namespace

// Each alpha is clamped before multiplying, so a group above 1 cannot undo another's fading. Two
// groups at 0.5 give 0.25; no groups give 1.
float GroupAlpha(const SceneObject& object) {
  float a = 1.0f;
  ForEachGroupUpwards(object, [&](const CanvasGroup& g) { a *= std::clamp(g.alpha, 0.0f, 1.0f); });
  return a;
}

// One false group anywhere above decides; a true one nearer the object cannot override it. With no
// groups the answer is true.
bool GroupsInteractable(const SceneObject& object) {
  bool all = true;
  ForEachGroupUpwards(object, [&](const CanvasGroup& g) { all = all && g.interactable; });
  return all;
}

// Combined like GroupsInteractable but from a separate flag, so a group can refuse presses and
// still block the pointer.
bool GroupsBlockRaycasts(const SceneObject& object) {
  bool all = true;
  ForEachGroupUpwards(object, [&](const CanvasGroup& g) { all = all && g.blocksRaycasts; });
  return all;
}

}  // namespace eng
