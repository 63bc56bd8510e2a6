/*
 * Flattens the live UI tree into a back-to-front list and turns touches into down, drag, up and
 * click calls. Build gathers canvases into batches, sorts them and emits each subtree with the
 * opacity, raycast blocking and clip inherited from above; Hit searches the result from its end.
 * BeginFrame serves the press it already holds before it looks for a new one. Press stores the
 * receivers that Drag and Release use later, and every UI raycast rebuilds the list, so a hit
 * reflects the scene at that moment.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>

namespace eng {
namespace {

// A component that is not a Behaviour has no enabled state to ask for, so its object's active
// state decides.
bool IsLive(const Component& c) {
  if (c.destroyPending() || !c.object()) return false;
  if (const auto* b = dynamic_cast<const Behaviour*>(&c)) return b->isActiveAndEnabled();
  return c.object()->activeInHierarchy();
}

template <class H>
bool HasHandler(const SceneObject& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<const H*>(c.get()) && IsLive(*c)) return true;
  return false;
}

// An object whose matching handlers are all disabled is passed over, so the search goes on to a
// live one further up. A null hit gives null.
template <class H>
SceneObject* NearestHandler(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->parent())
    if (HasHandler<H>(*o)) return o;
  return nullptr;
}

// The component is fetched by index on each round because a call may change the list. The second
// bound covers a list that has shrunk, and liveness is tested just before each call, so a handler
// disabled by an earlier one is skipped.
template <class H, class F>
void Deliver(const Ref<SceneObject>& receiver, F&& call) {
  SceneObject* o = receiver.get();
  if (!o || o->destroyPending() || !o->activeInHierarchy()) return;
  // Handlers may add components: index loop over the count at the start.
  for (std::size_t i = 0, n = o->components().size(); i < n && i < o->components().size(); ++i) {
    Component* c = o->components()[i].get();
    if (auto* h = dynamic_cast<H*>(c); h && IsLive(*c)) call(*h);
  }
}

}  // namespace

// ---- draw list -----------------------------------------------------------------------------

void UiDrawList::Build(World& world) {
  batches_.clear();
  items_.clear();
  for (Scene* s : {&world.activeScene(), &world.survivorScene()})
    for (const auto& r : s->roots()) FindBatches(*r);
  // A stable insertion sort: a handful of canvases, and std::stable_sort takes a heap buffer
  // every frame.
  for (std::size_t i = 1; i < batches_.size(); ++i)
    for (std::size_t j = i; j > 0 && batches_[j].order < batches_[j - 1].order; --j) std::swap(batches_[j], batches_[j - 1]);
  for (const Batch& b : batches_) {
    SceneObject& o = *b.canvas->object();
    // Emit applies the groups on the canvas object itself, so only those from its parent upwards
    // are gathered here.
    const float alpha = o.parent() ? GroupAlpha(*o.parent()) : 1.0f;
    const bool blocks = o.parent() ? GroupsBlockRaycasts(*o.parent()) : true;
    Clip clip;
    // A batch is emitted from its canvas, not from the scene root, so the clips of the objects
    // above must be collected by walking up. Overlapping clips shrink to what they share: 0..100
    // and 50..150 on an axis leave 50..100.
    for (const SceneObject* p = o.parent(); p; p = p->parent())
      if (const UiRect* r = p->GetComponent<UiRect>(); r && p->GetComponent<RectClip>()) {
        const UiArea a = r->screenRect();
        clip.area = clip.on ? UiArea{glm::max(clip.area.min, a.min), glm::min(clip.area.max, a.max)} : a;
        clip.on = true;
      }
    Emit(o, b, alpha, blocks, clip, true);
  }
}

void UiDrawList::FindBatches(SceneObject& o) {
  if (!o.activeSelf() || o.destroyPending()) return;
  // A nested canvas without a sorting order of its own gets no batch; Emit draws its graphics as
  // part of the surrounding one.
  if (Canvas* c = o.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && (c->useOwnSortingOrder || c->isRootCanvas()))
    batches_.push_back({c, c->sortingOrder});
  for (const auto& ch : o.children()) FindBatches(*ch);
}

// alpha, blocks and clip are passed by value, so what one child's groups and clip change never
// reaches its siblings. batchRoot exempts the canvas that owns the batch from the check below,
// which would otherwise end the walk at once for a canvas with its own sorting order.
void UiDrawList::Emit(SceneObject& o, const Batch& batch, float alpha, bool blocks, Clip clip, bool batchRoot) {
  if (!o.activeSelf() || o.destroyPending()) return;
  if (!batchRoot) {
    // A canvas of its own draws in its own batch; a disabled canvas hides what it holds.
    if (const Canvas* c = o.GetComponent<Canvas>(); c && (c->useOwnSortingOrder || !c->isActiveAndEnabled())) return;
  }
  for (const auto& c : o.components())
    if (const auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->destroyPending()) {
      alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      blocks = blocks && g->blocksRaycasts;
    }
  if (o.GetComponent<RectClip>())
    if (const UiRect* r = o.GetComponent<UiRect>()) {
      const UiArea a = r->screenRect();
      clip.area = clip.on ? UiArea{glm::max(clip.area.min, a.min), glm::min(clip.area.max, a.max)} : a;
      clip.on = true;
    }
  for (const auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->isActiveAndEnabled() || g->destroyPending()) continue;
    const UiRect* r = g->rect();
    if (!r) continue;  // nowhere to draw
    UiDrawItem item;
    item.graphic = g;
    item.canvas = batch.canvas;
    item.sortingOrder = batch.order;
    item.screenRect = r->screenRect();
    item.scale = r->worldScale();
    // Group opacity scales only the alpha: a graphic at 0.8 under two groups of 0.5 is drawn at
    // 0.2, its colour unchanged.
    item.color = glm::vec4(glm::vec3(g->color), g->color.a * alpha);
    item.blocksRaycasts = blocks;
    item.clipped = clip.on;
    item.clip = clip.area;
    // Wholly cut away: nothing to draw or hit.
    if (clip.on && (item.screenRect.min.x >= clip.area.max.x || item.screenRect.max.x <= clip.area.min.x ||
                    item.screenRect.min.y >= clip.area.max.y || item.screenRect.max.y <= clip.area.min.y))
      continue;
    items_.push_back(item);
  }
  for (const auto& ch : o.children()) Emit(*ch, batch, alpha, blocks, clip, false);
}

// Items that do not qualify are stepped over, so a label that is no raycast target lets the button
// beneath it be hit. The returned pointer leads into the item buffer and must not be kept past the
// next Build.
const UiDrawItem* UiDrawList::Hit(glm::vec2 p) const {
  for (auto it = items_.rbegin(); it != items_.rend(); ++it)
    if (it->graphic->raycastTarget && it->blocksRaycasts && it->Holds(p)) return &*it;
  return nullptr;
}

// ---- event system --------------------------------------------------------------------------

UiEventSystem::UiEventSystem(World& world) : world_(world) {
  // Input must exist first so that its BeginFrame runs before ours in every frame.
  Input::Of(world);
}

SceneObject* UiEventSystem::RaycastUi(glm::vec2 p) {
  list_.Build(world_);
  const UiDrawItem* hit = list_.Hit(p);
  return hit ? hit->graphic->object() : nullptr;
}

SceneObject* UiEventSystem::Raycast(glm::vec2 p) {
  if (SceneObject* ui = RaycastUi(p)) return ui;
  return raycaster_ ? raycaster_(p) : nullptr;
}

const UiDrawList& UiEventSystem::BuildDrawList() {
  list_.Build(world_);
  return list_;
}

void UiEventSystem::BeginFrame(World&) {
  Input& input = Input::Of(world_);
  if (pressed_) {
    if (const Touch* t = input.FindTouch(pointerId_)) {
      if (t->deltaPosition != glm::vec2(0.0f)) Drag(*t);
      if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
        Release(*t, t->phase == TouchPhase::Canceled);
    } else {
      // The touch vanished without an end (input reset): a canceled release where it was last.
      Touch gone;
      gone.fingerId = pointerId_;
      gone.position = lastPosition_;
      gone.phase = TouchPhase::Canceled;
      Release(gone, true);
    }
  }
  // Release clears pressed_, so a new press can start in the same frame in which the old one
  // ended. Only a touch in its Began phase counts: a finger already down is not picked up halfway.
  if (!pressed_ && input.touchCount() > 0) {
    const Touch first = input.GetTouch(0);
    if (first.phase == TouchPhase::Began) Press(first);
  }
}

// Drops the press without sending an up or a click. Lifting the finger afterwards reaches nobody,
// since the touch is no longer tracked.
void UiEventSystem::SceneUnloading(World&) {
  pressed_ = false;
  pressHit_ = nullptr;
  downReceiver_ = upReceiver_ = dragReceiver_ = clickReceiver_ = nullptr;
}

void UiEventSystem::Press(const Touch& t) {
  pressed_ = true;
  pointerId_ = t.fingerId;
  pressPosition_ = lastPosition_ = t.position;
  // One raycast serves all four receivers, and they are settled before the down is delivered, so a
  // down handler that rearranges the hierarchy does not change who gets the later events.
  SceneObject* hit = Raycast(t.position);
  pressHit_ = hit;
  downReceiver_ = NearestHandler<PointerDownHandler>(hit);
  // The object that took the down is chosen even if it has no up handler; Deliver then calls
  // nothing, and its ancestors are not tried.
  upReceiver_ = downReceiver_ ? downReceiver_ : Ref<SceneObject>(NearestHandler<PointerUpHandler>(hit));
  dragReceiver_ = NearestHandler<DragHandler>(hit);
  clickReceiver_ = NearestHandler<PointerClickHandler>(hit);
  const PointerEvent e{t.position, glm::vec2(0.0f), t.fingerId, pressPosition_};
  Deliver<PointerDownHandler>(downReceiver_, [&](PointerDownHandler& h) { h.HandlePointerDown(e); });
}

void UiEventSystem::Drag(const Touch& t) {
  lastPosition_ = t.position;
  const PointerEvent e{t.position, t.deltaPosition, t.fingerId, pressPosition_};
  Deliver<DragHandler>(dragReceiver_, [&](DragHandler& h) { h.HandleDrag(e); });
}

void UiEventSystem::Release(const Touch& t, bool canceled) {
  pressed_ = false;
  lastPosition_ = t.position;
  const PointerEvent e{t.position, glm::vec2(0.0f), t.fingerId, pressPosition_};
  // The press is over before any handler runs, so handlers see a settled system.
  const Ref<SceneObject> up = upReceiver_;
  // Copies, because the members are cleared before the handlers are called.
  const Ref<SceneObject> click = clickReceiver_;
  pressHit_ = nullptr;
  downReceiver_ = upReceiver_ = dragReceiver_ = clickReceiver_ = nullptr;
  Deliver<PointerUpHandler>(up, [&](PointerUpHandler& h) { h.HandlePointerUp(e); });
  if (canceled || !click) return;
  // This raycast runs after the up handlers, so anything they hid or moved already counts. Handler
  // objects are compared, not the elements hit: pressing a button's label and lifting over its
  // icon still clicks the button.
  if (NearestHandler<PointerClickHandler>(Raycast(t.position)) == click.get())
    Deliver<PointerClickHandler>(click, [&](PointerClickHandler& h) { h.HandlePointerClick(e); });
}

}  // namespace eng
