/*
 * Drives the game frame by frame and manages the life of objects, components, routines and delayed
 * calls. Tick advances the clock, then calls hooks through lists of live behaviours that
 * EnableComponent fills and DisableComponent empties. Hooks may change the world while those lists
 * are walked, so a removal nulls a slot or sets a flag, and Compact closes the gaps at the end of
 * the frame. Building a scene and instantiating open a batch that holds hooks back until the new
 * tree is complete. Destroying queues a target; a later flush disables it, runs its Destroyed
 * hooks and frees it.
 */
#include "engine/core/world.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/core/messages.hpp"

namespace eng {
namespace {
// Game time is a sum of float deltas; comparisons allow for its rounding.
constexpr double kTimeSlack = 1e-6;
}  // namespace

Scene::~Scene() = default;

// Both scenes exist from the start, so active_ can be used before a scene is loaded. Build index
// -1 marks a scene that is not in the build list.
World::World()
    : active_(std::make_unique<Scene>("Untitled", -1)), survivors_(std::make_unique<Scene>("Survivors", -1)) {
  current_ = this;
  live_.reserve(256);
  for (auto& list : hookLive_) list.reserve(64);
  routines_.reserve(64);
  delayed_.reserve(64);
  toDestroy_.reserve(64);
}

// Each root leaves its list before its hooks run, and the loop tests the list again, so roots
// added by a hook are torn down too. Systems go after all objects and routines, and current_ stays
// set until last because hooks and destructors look the world up.
World::~World() {
  // Tear down with hooks so components release what they registered elsewhere.
  for (Scene* s : {active_.get(), survivors_.get()}) {
    while (!s->roots_.empty()) {
      std::unique_ptr<SceneObject> r = std::move(s->roots_.back());
      s->roots_.pop_back();
      DestroyTreeNow(std::move(r));
    }
  }
  for (auto& r : routines_) {
    // Handles share this life record and may outlive the world; the null target makes them report
    // that the routine has ended.
    r->life->target = nullptr;
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
  delayed_.clear();
  systems_.clear();
  // A world constructed later may have taken over current_; in that case it stays current.
  if (current_ == this) current_ = nullptr;
}

void World::SetScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

// False for template trees, which have no scene, and while a batch is open.
bool World::InRunningScene(const SceneObject& o) const {
  return o.scene_ != nullptr && batch_ == 0;
}

// ---- lifecycle -----------------------------------------------------------------------------

void World::ObjectAttached(SceneObject& o, Component& c) {
  if (!o.scene_) return;  // template tree: no hooks
  if (batch_ > 0) {
    // The object is noted, not the component: EndBatch walks the whole tree and reaches every
    // component on it.
    batchRoots_.push_back(&o);
    return;
  }
  if (!o.activeInHierarchy()) return;  // created at its first activation
  CreateAndEnable(c);
}

void World::CreateAndEnable(Component& c) {
  if (!c.created_) {
    // Set before the hook, so a nested call from inside Created() cannot run it a second time.
    c.created_ = true;
    c.Created();
  }
  // Checked after Created(), because that hook may have disabled the component, deactivated its
  // object, asked for destruction or already made it live.
  if (c.object_ && c.object_->activeInHierarchy() && !c.destroyPending_ && c.selfEnabled() && !c.live_)
    EnableComponent(c);
}

void World::EnableComponent(Component& c) {
  // Set before Enabled(), so a component that disables itself inside that hook still counts as
  // live and gets its Disabled().
  c.live_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) MakeLive(*b);
  c.Enabled();
}

// Does nothing for a component that is not live, so the destruction paths can call it repeatedly.
// Deactivation and destruction pass stopRoutines true; SetEnabled(false) passes false, so a merely
// disabled behaviour keeps its routines.
void World::DisableComponent(Component& c, bool stopRoutines) {
  if (!c.live_) return;
  c.live_ = false;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    MakeUnlive(*b);
    if (stopRoutines) StopRoutinesOf(*b);
  }
  c.Disabled();
}

// Stores the behaviour's position in each list so that MakeUnlive can find it without a search.
// Bit h of hooks_ selects list h: a value of 5 (binary 101) enters lists 0 and 2.
void World::MakeLive(Behaviour& b) {
  b.liveIndex_ = live_.size();
  live_.push_back(&b);
  for (std::size_t h = 0; h < Behaviour::kHookCount; ++h)
    if (b.hooks_ & (1u << h)) {
      b.hookIndex_[h] = hookLive_[h].size();
      hookLive_[h].push_back(&b);
    }
  if (!b.started_) ++unstarted_;
}

// Nulls the slots instead of erasing them, because Tick may be walking these lists and the other
// behaviours' stored indexes must stay right. Each slot is compared with the behaviour first, so
// an outdated index cannot clear another one's entry.
void World::MakeUnlive(Behaviour& b) {
  if (b.liveIndex_ < live_.size() && live_[b.liveIndex_] == &b) {
    live_[b.liveIndex_] = nullptr;
    liveDirty_ = true;
  }
  for (std::size_t h = 0; h < Behaviour::kHookCount; ++h) {
    std::vector<Behaviour*>& list = hookLive_[h];
    if (b.hookIndex_[h] < list.size() && list[b.hookIndex_[h]] == &b) list[b.hookIndex_[h]] = nullptr;
  }
  // A behaviour that goes before its first frame leaves the count; MakeLive counts it again if it
  // returns.
  if (!b.started_ && unstarted_ > 0) --unstarted_;
  b.liveIndex_ = static_cast<std::size_t>(-1);
}

// Parents come before children. An object that is inactive itself or awaiting destruction stops
// the walk for its whole subtree.
void World::ActivateTree(SceneObject& o) {
  if (!o.activeSelf_ || o.destroyPending_) return;
  // Index loops: hooks may add components or children.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.destroyPending_) CreateAndEnable(c);
    if (!o.activeInHierarchy()) return;  // a hook deactivated us
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) ActivateTree(*o.children_[i]);
}

// The object's own activeSelf_ is not tested, only that of its children: a child that was switched
// off itself has its subtree skipped.
void World::DeactivateTree(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) DisableComponent(*o.components_[i], true);
  for (std::size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->activeSelf_) DeactivateTree(*o.children_[i]);
}

// Only the outermost batch runs hooks: an Instantiate inside a scene builder takes the count from
// 2 to 1 and returns here.
void World::EndBatch() {
  if (--batch_ > 0) return;
  std::vector<SceneObject*> roots;
  // Hooks below may open batches of their own, so they must find the member list empty.
  roots.swap(batchRoots_);
  // Deduplicate, keep order; only objects not under another listed object.
  std::vector<SceneObject*> tops;
  for (SceneObject* r : roots) {
    if (std::find(tops.begin(), tops.end(), r) != tops.end()) continue;
    tops.push_back(r);
  }
  for (SceneObject* t : tops) {
    // If both A and its child B are listed, B is skipped, since ActivateTree on A reaches it in
    // hierarchy order.
    bool nested = false;
    for (SceneObject* u : tops)
      if (u != t && t->IsChildOf(u)) nested = true;
    if (nested || !t->scene_) continue;
    if (t->activeInHierarchy()) ActivateTree(*t);
  }
}

// ---- destruction ---------------------------------------------------------------------------

void World::Destroy(SceneObject* object) {
  if (!object || object->destroyPending_) return;
  // The flag makes a repeated request a no-op, and lookups skip the target from now on although it
  // stays in memory until the flush.
  object->destroyPending_ = true;
  toDestroy_.emplace_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  component->destroyPending_ = true;
  toDestroy_.emplace_back(component);
}

namespace {
// Lists each parent before its children. The result is a snapshot of raw pointers, valid as long
// as nothing in the tree is freed.
void CollectPreorder(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (const auto& c : o.children()) CollectPreorder(*c, out);
}
}  // namespace

// The caller has already taken the root out of its owner's list. Everything is disabled before the
// first Destroyed() runs, and memory is freed only after the last one, so a Destroyed() hook can
// still reach the other objects of its tree.
void World::DestroyTreeNow(std::unique_ptr<SceneObject> root) {
  std::vector<SceneObject*> all;
  CollectPreorder(*root, all);
  for (SceneObject* o : all) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) {
      c->destroyPending_ = true;
      DisableComponent(*c, true);
    }
  }
  for (SceneObject* o : all)
    for (auto& c : o->components_) {
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        // Needed although the first pass disabled everything: DisableComponent returns early for a
        // behaviour that was not live, and a disabled one may still own routines.
        StopRoutinesOf(*b);
        CancelDelayedOf(*b);
      }
      if (c->created_) c->Destroyed();
    }
  root.reset();
}

void World::DestroyPendingOnce() {
  std::vector<Ref<Object>> batch;
  // Requests made by the hooks below land in the emptied member list and wait for the next round,
  // so this loop's vector does not change under it.
  batch.swap(toDestroy_);
  for (Ref<Object>& ref : batch) {
    Object* target = ref.get();
    // The target may have gone with a parent or owner destroyed earlier in this batch.
    if (!target) continue;
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
      if (!o->parent_ && !o->scene_) continue;  // a template root belongs to the resource library
      auto& list = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
      auto it = std::find_if(list.begin(), list.end(), [o](const auto& p) { return p.get() == o; });
      if (it == list.end()) continue;  // detached template objects are owned elsewhere
      // Ownership is taken and the entry erased before any hook runs, since a hook could change
      // the list and invalidate the iterator.
      std::unique_ptr<SceneObject> owned = std::move(*it);
      list.erase(it);
      DestroyTreeNow(std::move(owned));
    } else if (auto* c = dynamic_cast<Component*>(target)) {
      SceneObject* o = c->object_;
      DisableComponent(*c, true);
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        StopRoutinesOf(*b);
        CancelDelayedOf(*b);
      }
      if (c->created_) c->Destroyed();
      if (o) {
        // Searched after the hooks, which may have added components and moved the entries.
        auto it = std::find_if(o->components_.begin(), o->components_.end(),
                               [c](const auto& p) { return p.get() == c; });
        if (it != o->components_.end()) o->components_.erase(it);
      }
    }
  }
  batch.clear();
  if (toDestroy_.empty()) toDestroy_.swap(batch);  // keep the capacity
}

// What is left after 16 rounds stays queued: in a chain of 20 objects that each destroy the next,
// 16 go now and 4 at the next flush.
void World::FlushDestroyed() {
  // Destruction hooks may destroy more; a bounded number of rounds stops a runaway cycle.
  for (int round = 0; round < 16 && !toDestroy_.empty(); ++round) DestroyPendingOnce();
  Compact();
}

// ---- scenes --------------------------------------------------------------------------------

int World::AddBuildScene(std::string name, SceneBuilder builder) {
  // A scene's build index is its position here, so the first one added gets 0.
  build_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(build_.size()) - 1;
}

// With duplicate names the lowest index wins; an unknown name gives -1.
int World::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

// The caller and pendingLoad_ share the returned object. Tick counts framesLeft_ down, so with
// loadFrames_ at 1 the next Tick replaces the scene.
std::shared_ptr<SceneLoad> World::LoadSceneAsync(int buildIndex) {
  auto load = std::make_shared<SceneLoad>();
  load->index_ = buildIndex;
  if (buildIndex < 0 || buildIndex >= buildSceneCount()) {
    Log::Error("scene " + std::to_string(buildIndex) + " is not in the build list");
    load->done_ = true;
    return load;
  }
  load->framesTotal_ = loadFrames_;
  load->framesLeft_ = loadFrames_;
  SupersedePendingLoad(buildIndex);
  pendingLoad_ = load;
  return load;
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("scene " + std::string(name) + " is not in the build list");
    auto load = std::make_shared<SceneLoad>();
    // Returned as done so that a caller waiting on it does not hang; its build index stays -1.
    load->done_ = true;
    return load;
  }
  return LoadSceneAsync(index);
}

void World::SupersedePendingLoad(int buildIndex) {
  if (!pendingLoad_) return;
  // Its waiters must not wait for ever: it ends now, without its scene.
  Log::Warning("scene " + std::to_string(pendingLoad_->index_) + ": load superseded by a load of scene " +
               std::to_string(buildIndex));
  pendingLoad_->superseded_ = true;
  pendingLoad_->done_ = true;
  // Drops only the world's share; callers that hold the load can still read its flags.
  pendingLoad_.reset();
}

void World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= buildSceneCount()) {
    Log::Error("scene " + std::to_string(buildIndex) + " is not in the build list");
    return;
  }
  SupersedePendingLoad(buildIndex);
  ReplaceActive(std::make_unique<Scene>(build_[static_cast<std::size_t>(buildIndex)].name, buildIndex),
                build_[static_cast<std::size_t>(buildIndex)].builder);
}

void World::ReplaceScene(std::string name, const SceneBuilder& builder) {
  ReplaceActive(std::make_unique<Scene>(std::move(name), -1), builder);
}

void World::ReplaceActive(std::unique_ptr<Scene> next, const SceneBuilder& builder) {
  // Systems are told first, while the old scene's objects are still intact.
  for (auto& s : systems_) s->SceneUnloading(*this);
  // Everything of the old scene goes, with its hooks, before the new scene is built.
  Scene& old = *active_;
  std::vector<SceneObject*> all;
  for (auto& r : old.roots_) CollectPreorder(*r, all);
  // The whole scene is disabled before any root is destroyed, so no Destroyed() hook runs while
  // another object of the old scene is still live. The disabling pass in DestroyTreeNow then finds
  // nothing left to disable, unless a hook added something.
  for (SceneObject* o : all) {
    o->destroyPending_ = true;
    for (auto& c : o->components_) {
      c->destroyPending_ = true;
      DisableComponent(*c, true);
    }
  }
  while (!old.roots_.empty()) {
    std::unique_ptr<SceneObject> r = std::move(old.roots_.front());
    old.roots_.erase(old.roots_.begin());
    DestroyTreeNow(std::move(r));
  }
  active_ = std::move(next);
  // While this is set, Instantiate without a parent puts its copy into the scene being built.
  building_ = active_.get();
  BeginBatch();
  if (builder) builder(*active_);
  // Listing every root makes EndBatch activate the complete scene in root order; duplicates are
  // removed there.
  for (auto& r : active_->roots_) batchRoots_.push_back(r.get());
  building_ = nullptr;
  EndBatch();
}

// Moves the whole tree, since survival is decided per root: ReplaceActive clears the active
// scene's roots and leaves survivors_ alone. Null, a template tree or a root that already survives
// is left as it is.
void World::KeepAcrossLoads(SceneObject* object) {
  if (!object) return;
  SceneObject* r = object->root();
  if (r->scene_ == survivors_.get() || !r->scene_) return;
  auto& list = r->scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [r](const auto& p) { return p.get() == r; });
  if (it == list.end()) return;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  list.erase(it);
  owned->SetSceneRecursive(survivors_.get());
  survivors_->roots_.push_back(std::move(owned));
}

// ---- lookups -------------------------------------------------------------------------------

namespace {
// An inactive or hidden object cuts off its whole subtree, whereas one awaiting destruction is
// passed over and its children are still searched.
void CollectTag(SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
  if (!o.activeSelf() || o.hidden()) return;
  if (o.tag() == tag && !o.destroyPending()) out.push_back(&o);
  for (const auto& c : o.children()) CollectTag(*c, tag, out);
}
// Depth first, parent before children. An object awaiting destruction is passed over, but its
// children can still match.
SceneObject* FindName(SceneObject& o, std::string_view name) {
  if (o.name() == name && !o.destroyPending()) return &o;
  for (const auto& c : o.children())
    if (SceneObject* f = FindName(*c, name)) return f;
  return nullptr;
}
}  // namespace

std::vector<SceneObject*> World::FindWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const Scene* s : {active_.get(), survivors_.get()})
    for (const auto& r : s->roots_) CollectTag(*r, tag, out);
  return out;
}

SceneObject* World::FindWithTagFirst(std::string_view tag) const {
  auto all = FindWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

SceneObject* World::FindByName(std::string_view name) const {
  for (const Scene* s : {active_.get(), survivors_.get()})
    for (const auto& r : s->roots_)
      if (SceneObject* f = FindName(*r, name)) return f;
  return nullptr;
}

// ---- instantiate ---------------------------------------------------------------------------

std::unique_ptr<SceneObject> World::CopyTree(const SceneObject& src, CopyMap& map, CopiedComponents& comps) {
  // Copies fields, then components, then children, and records each original with its copy in the
  // map. Component copies are parked in comps without an owner; Instantiate attaches them once
  // references have been redirected.
  std::unique_ptr<SceneObject> dst = SceneObject::CreateDetached(src.name_);
  SceneObject* d = dst.get();
  map[&src] = d;
  d->tag_ = src.tag_;
  d->activeSelf_ = src.activeSelf_;
  d->hidden_ = src.hidden_;
  d->localPosition_ = src.localPosition_;
  d->localRotation_ = src.localRotation_;
  d->localScale_ = src.localScale_;
  for (const auto& c : src.components_) {
    if (c->destroyPending_) continue;
    if (!c->clone_) {
      Log::Error("component on " + src.name_ + " cannot be copied");
      continue;
    }
    std::unique_ptr<Component> cc = c->clone_(*c);
    // The clone function is carried over by hand so that the copy can itself be copied later.
    cc->clone_ = c->clone_;
    map[c.get()] = cc.get();
    comps.emplace_back(d, std::move(cc));
  }
  for (const auto& ch : src.children_) {
    if (ch->destroyPending_) continue;
    std::unique_ptr<SceneObject> sub = CopyTree(*ch, map, comps);
    sub->parent_ = d;
    d->children_.push_back(std::move(sub));
  }
  return dst;
}

// The batch keeps hooks from running until the copy has its components, its redirected references
// and its place in a scene.
SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
  BeginBatch();
  CopyMap map;
  CopiedComponents comps;
  CloneRecorder recorder;
  CloneRecorder* outer = CloneRecorder::active;
  CloneRecorder::active = &recorder;
  std::unique_ptr<SceneObject> owned = CopyTree(original, map, comps);
  // The previous recorder is put back, so copies made from here on are not added to this one.
  CloneRecorder::active = outer;

  // References that point into the copied tree now point at the copy.
  for (RefBase* r : recorder.copied) {
    // If a component on A refers to A's child B, the map leads from B to its copy and the
    // reference moves there. A target outside the copied tree is not in the map, so that reference
    // keeps pointing at it.
    auto it = map.find(r->raw());
    if (it != map.end()) r->Retarget(it->second);
  }
  for (auto& [owner, comp] : comps) {
    comp->object_ = owner;
    owner->components_.push_back(std::move(comp));
  }

  SceneObject* copy = owned.get();
  if (parent) {
    copy->parent_ = parent;
    // Under a template parent this scene is null; the copy then stays out of the batch list below
    // and gets no hooks.
    copy->SetSceneRecursive(parent->scene_);
    parent->children_.push_back(std::move(owned));
  } else {
    Scene* target = building_ ? building_ : active_.get();
    copy->SetSceneRecursive(target);
    target->roots_.push_back(std::move(owned));
  }
  copy->MarkPoseChanged();
  if (copy->scene_) batchRoots_.push_back(copy);
  EndBatch();
  return copy;
}

// ---- frame ---------------------------------------------------------------------------------

void World::Tick(float deltaSeconds, bool render) {
  ++frame_;
  delta_ = deltaSeconds;
  time_ += deltaSeconds;

  if (pendingLoad_) {
    SceneLoad& load = *pendingLoad_;
    if (--load.framesLeft_ <= 0) {
      // The local reference needs this owner once pendingLoad_ is reset. The reset must come
      // before LoadScene, which would otherwise mark this very load as superseded.
      std::shared_ptr<SceneLoad> keep = pendingLoad_;
      pendingLoad_.reset();
      LoadScene(load.index_);
      load.progress_ = 1.0f;
      load.done_ = true;
    } else {
      // With 4 frames in total, the first three report 0.225, 0.45 and 0.675; the fourth replaces
      // the scene and reports 1.
      load.progress_ = 0.9f * static_cast<float>(load.framesTotal_ - load.framesLeft_) /
                       static_cast<float>(load.framesTotal_);
    }
  }

  Messages::Deliver();
  // The size is read again on each pass because GetSystem may add a system meanwhile; the new one
  // then joins this loop.
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame(*this);

  if (unstarted_ > 0) {
    // The length is fixed up front, so a behaviour that goes live during this pass gets
    // FirstFrame() in the next frame. Until then the started_ tests below keep its other hooks
    // from running.
    for (std::size_t i = 0, n = live_.size(); i < n; ++i) {
      Behaviour* b = live_[i];
      if (b && !b->started_) {
        // Flag and count change before the hook, so MakeUnlive does not count the behaviour down
        // again if it disables itself there.
        b->started_ = true;
        --unstarted_;
        b->FirstFrame();
      }
    }
  }

  // The remainder carries over: from an empty accumulator, a delta of 0.05 gives two steps of 0.02
  // and leaves about 0.01. The slack lets a sum that rounding left just under a step still count,
  // which can leave the accumulator slightly negative.
  physicsAccumulator_ += deltaSeconds;
  while (physicsAccumulator_ + kTimeSlack >= kPhysicsStep) {
    physicsAccumulator_ -= kPhysicsStep;
    const std::vector<Behaviour*>& stepping = hookLive_[Behaviour::kPhysicsStepHook];
    // Indexes are used because a hook may enable behaviours and make the vector reallocate; null
    // slots are those disabled since the last Compact.
    for (std::size_t i = 0, n = stepping.size(); i < n; ++i)
      if (Behaviour* b = stepping[i]; b && b->started_) b->PhysicsStep();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->StepPhysics(*this, kPhysicsStep);
  }

  const std::vector<Behaviour*>& framing = hookLive_[Behaviour::kFrameHook];
  for (std::size_t i = 0, n = framing.size(); i < n; ++i)
    if (Behaviour* b = framing[i]; b && b->started_) b->Frame();

  if (!routines_.empty()) RunRoutines();
  if (!delayed_.empty()) RunDelayed();

  const std::vector<Behaviour*>& late = hookLive_[Behaviour::kLateFrameHook];
  for (std::size_t i = 0, n = late.size(); i < n; ++i)
    if (Behaviour* b = late[i]; b && b->started_) b->LateFrame();

  if (render)
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->Render(*this);

  // The dirty flags matter on their own: with nothing to destroy, the lists may still have gaps to
  // close.
  if (!toDestroy_.empty() || liveDirty_ || routinesDirty_ || delayedDirty_) FlushDestroyed();
}

// Moves entries and frees routines, so it must not run while a loop over these lists is in
// progress. Order is kept: live_ holding A, null, B becomes A, B, and B's stored index drops from
// 2 to 1.
void World::Compact() {
  if (liveDirty_) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < live_.size(); ++r) {
      if (!live_[r]) continue;
      live_[w] = live_[r];
      live_[w]->liveIndex_ = w;
      ++w;
    }
    live_.resize(w);
    // The hook lists lose entries only together with live_.
    for (std::size_t h = 0; h < Behaviour::kHookCount; ++h) {
      std::vector<Behaviour*>& list = hookLive_[h];
      std::size_t k = 0;
      for (std::size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        list[k] = list[r];
        list[k]->hookIndex_[h] = k;
        ++k;
      }
      list.resize(k);
    }
    liveDirty_ = false;
  }
  if (routinesDirty_) {
    std::erase_if(routines_, [](const std::unique_ptr<RoutineState>& r) {
      // A coroutine frame must not be destroyed while it executes. Resume sets the dirty flag
      // again when such a routine returns, so a later Compact removes it.
      if (r->running || !(r->finished || r->stopRequested)) return false;
      r->life->target = nullptr;
      if (r->handle) r->handle.destroy();
      return true;
    });
    routinesDirty_ = false;
  }
  if (delayedDirty_) {
    std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
    delayedDirty_ = false;
  }
}

std::size_t World::liveBehaviourCount() const {
  // Null slots stay in the list until Compact, so its size would count too many.
  return static_cast<std::size_t>(std::count_if(live_.begin(), live_.end(), [](Behaviour* b) { return b; }));
}

std::size_t World::routineCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) {
    return !r->finished && !r->stopRequested;
  }));
}

// ---- routines ------------------------------------------------------------------------------

RoutineHandle World::Start(Behaviour& owner, Routine routine) {
  // This function now owns the coroutine frame and has to destroy it itself if the routine is
  // refused.
  auto h = routine.release();
  if (!h) return {};
  if (!owner.isActiveAndEnabled()) {
    Log::Warning("routine not started: " + owner.name() + " is inactive");
    h.destroy();
    return {};
  }
  auto state = std::make_unique<RoutineState>();
  RoutineState& r = *state;
  r.handle = h;
  r.owner = &owner;
  // The handle's life points at a sentinel object: the state itself is not an Object.
  r.life->target = reinterpret_cast<Object*>(&r);
  // The state's address stays fixed because routines_ holds pointers: growing the vector does not
  // move the state.
  h.promise().state = &r;
  routines_.push_back(std::move(state));
  // Taken before the first run. The routine executes up to its first suspension inside Start, and
  // if it already finishes there, the handle returned reports that it is not running.
  RoutineHandle handle(r.life);
  Resume(r);
  return handle;
}

void World::Resume(RoutineState& r) {
  // Cleared first, so a routine that suspends without setting a wait is ready again in the next
  // pass.
  r.wait = WaitKind::None;
  r.running = true;
  r.handle.resume();
  r.running = false;
  if (r.handle.done()) r.finished = true;
  // A routine that was stopped from within its own code gets here after its next suspension and is
  // not resumed again.
  if (r.finished || r.stopRequested) {
    r.life->target = nullptr;
    routinesDirty_ = true;
  }
}

void World::RunRoutines() {
  // Routines started during this pass already ran their first part in Start, so they wait for the
  // next frame.
  for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
    RoutineState& r = *routines_[i];
    if (r.finished || r.stopRequested || r.running) continue;
    bool ready = false;
    switch (r.wait) {
      case WaitKind::None: ready = true; break;
      case WaitKind::Seconds: ready = time_ + kTimeSlack >= r.resumeAt; break;
      case WaitKind::Frame: ready = frame_ >= r.resumeFrame; break;
      case WaitKind::Until: ready = r.until && r.until(); break;
      // A stopped routine counts as ended too. If the awaited one comes earlier in the list and
      // ends in this pass, its waiter continues in the same frame; otherwise it waits until the
      // next.
      case WaitKind::Routine: ready = !r.awaited.IsRunning(); break;
    }
    if (ready) Resume(r);
  }
}

// Only marks the routines, because one of them may be executing or RunRoutines may be walking the
// list; Compact frees the frames.
void World::StopRoutinesOf(Behaviour& b) {
  for (auto& r : routines_)
    if (r->owner == &b && !r->finished && !r->stopRequested) {
      r->stopRequested = true;
      r->life->target = nullptr;
      routinesDirty_ = true;
    }
}

void World::RunDelayed() {
  for (std::size_t i = 0, n = delayed_.size(); i < n; ++i) {
    if (delayed_[i].cancelled || time_ + kTimeSlack < delayed_[i].due) continue;
    // Only the owner's existence is tested, so calls of a disabled behaviour still run.
    if (!delayed_[i].owner) {
      delayed_[i].cancelled = true;
      delayedDirty_ = true;
      continue;
    }
    // The call may add delayed calls (reallocating the list): copy what is needed first.
    std::function<void()> fn = delayed_[i].interval > 0 ? delayed_[i].fn : std::move(delayed_[i].fn);
    if (delayed_[i].interval > 0) {
      // Runs at most once per frame and catches up later: due at 2.0 with interval 0.5 and the
      // clock at 3.1, it runs now and is next due at 2.5. Adding to the due time rather than to
      // the clock avoids drift.
      delayed_[i].due += delayed_[i].interval;
    } else {
      // Marked before the call, so IsInvoking is already false inside the function unless it
      // queues the name again.
      delayed_[i].cancelled = true;
      delayedDirty_ = true;
    }
    if (fn) fn();
  }
}

void World::CancelDelayedOf(const Behaviour& b) {
  for (auto& d : delayed_)
    if (d.owner.get() == &b && !d.cancelled) {
      d.cancelled = true;
      delayedDirty_ = true;
    }
}

// ---- behaviour -----------------------------------------------------------------------------

RoutineHandle Behaviour::StartRoutine(Routine routine) { return World::Current().Start(*this, std::move(routine)); }

// A routine that has ended, or one owned by another behaviour, is left alone.
void Behaviour::StopRoutine(const RoutineHandle& handle) {
  RoutineState* r = handle.state();
  if (!r || r->owner != this) return;
  r->stopRequested = true;
  r->life->target = nullptr;
  World::Current().routinesDirty_ = true;
}

void Behaviour::StopAllRoutines() { World::Current().StopRoutinesOf(*this); }

void Behaviour::Invoke(std::string name, float delaySeconds, std::function<void()> fn) {
  World& w = World::Current();
  // An interval of 0 marks a single call. The same name may be queued several times, and
  // CancelInvoke by name cancels all of them.
  w.delayed_.push_back({Ref<Behaviour>(this), std::move(name), w.time_ + delaySeconds, 0.0, std::move(fn)});
}

void Behaviour::InvokeRepeating(std::string name, float delaySeconds, float intervalSeconds,
                                std::function<void()> fn) {
  World& w = World::Current();
  // Rejected because RunDelayed treats an interval of 0 or less as a single call.
  if (intervalSeconds <= 0.0f) {
    Log::Error("repeating call " + name + " needs an interval above 0");
    return;
  }
  w.delayed_.push_back(
      {Ref<Behaviour>(this), std::move(name), w.time_ + delaySeconds, intervalSeconds, std::move(fn)});
}

void Behaviour::CancelInvoke(std::string_view name) {
  World& w = World::Current();
  for (auto& d : w.delayed_)
    if (d.owner.get() == this && d.name == name && !d.cancelled) {
      d.cancelled = true;
      w.delayedDirty_ = true;
    }
}

void Behaviour::CancelInvoke() { World::Current().CancelDelayedOf(*this); }

bool Behaviour::IsInvoking(std::string_view name) const {
  const World& w = World::Current();
  return std::any_of(w.delayed_.begin(), w.delayed_.end(),
                     [&](const auto& d) { return d.owner.get() == this && d.name == name && !d.cancelled; });
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  World* w = World::CurrentOrNull();
  // Before Created() has run, only the flag is stored; CreateAndEnable reads it when the object is
  // first activated.
  if (!w || !object() || !created() || destroyPending()) return;
  if (enabled && object()->activeInHierarchy() && object()->scene())
    w->EnableComponent(*this);
  else if (!enabled)
    w->DisableComponent(*this, false);
}

// The copy does not take over the original's live state, started flag or list positions, which
// describe the original's own place in the world.
Behaviour::Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_), hooks_(other.hooks_) {}

// The live lists hold raw pointers, so a behaviour that is still live must leave them before its
// memory goes.
Behaviour::~Behaviour() {
  if (World* w = World::CurrentOrNull()) {
    if (live_) w->MakeUnlive(*this);
  }
}

// The owner and created state are deliberately not passed on here; Instantiate assigns the owner
// when it attaches the copy.
Component::Component(const Component& other) : Object(other) {}

Component::~Component() = default;

const std::string& Component::name() const {
  // Gives the returned reference something lasting to refer to when the component has no object.
  static const std::string none;
  return object_ ? object_->name() : none;
}

bool RoutineHandle::IsRunning() const { return life_ && life_->target != nullptr; }

RoutineState* RoutineHandle::state() const {
  // Reverses the cast made in Start. The target is never used as an Object, and a routine that has
  // ended gives null.
  return IsRunning() ? reinterpret_cast<RoutineState*>(life_->target) : nullptr;
}

}  // namespace eng
