#pragma once
// The world: scenes, time, the frame loop and the engine's systems.
//
// One frame (Tick) runs, in this order: the scene boundary (a finished load replaces the scene),
// delivery of posted messages, the systems' BeginFrame (input, HTTP, UI events), first-frame hooks,
// fixed physics steps (behaviours' PhysicsStep, then each system's StepPhysics, 0.02 s each, as many
// as the accumulated time allows), per-frame hooks, routines, delayed calls, late hooks, the
// systems' Render, and deferred destruction. Everything runs on the main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

class World;

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  ~Scene();
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

 private:
  friend class World;
  friend class SceneObject;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

// A scene builder creates the scene's objects (SceneObject::Create puts roots into the scene
// being built). Hooks of the new objects run after the builder returns, in hierarchy order.
using SceneBuilder = std::function<void(Scene&)>;

// Progress of an asynchronous scene load. One load is pending at a time: a newer LoadSceneAsync
// supersedes the pending one, which becomes done at once without replacing the scene (superseded()
// true, progress() left where it was), so a caller waiting for isDone() always gets to its end.
class SceneLoad {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Done because a newer load took its place: its scene was never loaded.
  bool superseded() const { return superseded_; }
  int buildIndex() const { return index_; }

 private:
  friend class World;
  int index_ = -1;
  int framesLeft_ = 0;
  int framesTotal_ = 1;
  float progress_ = 0.0f;
  bool done_ = false;
  bool superseded_ = false;
};

// An engine service advanced by the frame loop (physics, input, audio, HTTP, rendering).
class System {
 public:
  virtual ~System() = default;
  virtual void BeginFrame(World&) {}
  virtual void StepPhysics(World&, float stepSeconds) { (void)stepSeconds; }
  virtual void Render(World&) {}
  // Called when the active scene is about to be destroyed for a new one.
  virtual void SceneUnloading(World&) {}
};

class World {
 public:
  static constexpr float kPhysicsStep = 0.02f;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game runs in. Set by the constructor of the most recent world.
  static World& Current() { return *current_; }
  static World* CurrentOrNull() { return current_; }

  // One frame of `deltaSeconds`. With `render` false the systems' Render is skipped: a runner that
  // catches up several game frames draws only the last.
  void Tick(float deltaSeconds, bool render = true);

  // Time: the frame's delta, the game clock (seconds since start, never scaled), frames ticked.
  float deltaTime() const { return delta_; }
  double time() const { return time_; }
  std::uint64_t frameCount() const { return frame_; }
  // The physics step inside StepPhysics and PhysicsStep hooks.
  float fixedDeltaTime() const { return kPhysicsStep; }

  // Application.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool isRunning() const { return running_; }
  void SetRunning(bool running) { running_ = running; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void SetScreenSize(int width, int height);

  // Scenes.
  int AddBuildScene(std::string name, SceneBuilder builder);
  int buildSceneCount() const { return static_cast<int>(build_.size()); }
  int BuildIndexOf(std::string_view name) const;
  // Replaces the active scene after SetSceneLoadFrames frames; a pending load is superseded (see
  // SceneLoad). A scene not in the build list is logged and returned done, leaving a pending load.
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  // Loads at once (used at start-up and in tests); the old scene is destroyed first. A pending
  // asynchronous load is superseded.
  void LoadScene(int buildIndex);
  // Frames an asynchronous load takes before it replaces the scene (at least 1).
  void SetSceneLoadFrames(int frames) { loadFrames_ = frames < 1 ? 1 : frames; }
  Scene& activeScene() { return *active_; }
  Scene& survivorScene() { return *survivors_; }
  // Marks an object's root to survive scene loads.
  void KeepAcrossLoads(SceneObject* object);
  // Builds a scene with a builder in place of the active one, without the build list.
  void ReplaceScene(std::string name, const SceneBuilder& builder);

  // Lookups over the loaded scenes (active first, then the survivors), hierarchy order.
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const Scene* s : {active_.get(), survivors_.get()})
      for (const auto& r : s->roots_) CollectAll<T>(*r, out, includeInactive);
    return out;
  }
  template <class T>
  T* FindFirst() const {
    for (const Scene* s : {active_.get(), survivors_.get()})
      for (const auto& r : s->roots_)
        if (T* t = FindFirstIn<T>(*r)) return t;
    return nullptr;
  }
  std::vector<SceneObject*> FindWithTag(std::string_view tag) const;
  SceneObject* FindWithTagFirst(std::string_view tag) const;
  // The first object with this name anywhere in the loaded scenes, hidden and inactive included.
  SceneObject* FindByName(std::string_view name) const;

  // Instantiating copies the whole tree: every component, with references that point inside the
  // copied tree redirected to the copy. The copy goes under `parent`, or becomes a root of the
  // active scene (or of the scene being built).
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

  // Deferred to the end of the frame: disable hooks, then destruction hooks, then the memory.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Runs deferred destruction now (tests, shutdown).
  void FlushDestroyed();

  // Systems, one per type, owned by the world.
  template <class T>
  T& GetSystem() {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return *t;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    systems_.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void AddSystem(std::unique_ptr<System> system) { systems_.push_back(std::move(system)); }

  // Number of behaviours whose per-frame hooks run.
  std::size_t liveBehaviourCount() const;
  std::size_t routineCount() const;

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class Component;
  friend struct WaitSeconds;

  template <class T>
  static void CollectAll(const SceneObject& o, std::vector<T*>& out, bool includeInactive) {
    if (o.hidden_ || (!includeInactive && !o.activeSelf_)) return;
    for (const auto& c : o.components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) out.push_back(t);
    for (const auto& ch : o.children_) CollectAll<T>(*ch, out, includeInactive);
  }
  template <class T>
  static T* FindFirstIn(const SceneObject& o) {
    if (o.hidden_ || !o.activeSelf_) return nullptr;
    for (const auto& c : o.components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) return t;
    for (const auto& ch : o.children_)
      if (T* t = FindFirstIn<T>(*ch)) return t;
    return nullptr;
  }

  using CopyMap = std::unordered_map<const Object*, Object*>;
  using CopiedComponents = std::vector<std::pair<SceneObject*, std::unique_ptr<Component>>>;
  static std::unique_ptr<SceneObject> CopyTree(const SceneObject& src, CopyMap& map, CopiedComponents& comps);

  // Lifecycle plumbing.
  bool InRunningScene(const SceneObject& o) const;
  void ObjectAttached(SceneObject& o, Component& c);
  void ActivateTree(SceneObject& o);
  void DeactivateTree(SceneObject& o);
  void CreateAndEnable(Component& c);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c, bool stopRoutines);
  void MakeLive(Behaviour& b);
  void MakeUnlive(Behaviour& b);
  void BeginBatch() { ++batch_; }
  void EndBatch();
  void DestroyTreeNow(std::unique_ptr<SceneObject> root);
  void DestroyPendingOnce();
  void ReplaceActive(std::unique_ptr<Scene> next, const SceneBuilder& builder);
  void RunRoutines();
  void RunDelayed();
  void Compact();
  void StopRoutinesOf(Behaviour& b);
  void CancelDelayedOf(const Behaviour& b);
  RoutineHandle Start(Behaviour& owner, Routine routine);
  void Resume(RoutineState& r);

  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct Delayed {
    Ref<Behaviour> owner;
    std::string name;
    double due;
    double interval;  // <= 0: once
    std::function<void()> fn;
    bool cancelled = false;
  };

  inline static World* current_ = nullptr;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  Scene* building_ = nullptr;
  std::vector<BuildEntry> build_;
  // Ends the pending load, if any, as superseded by a load of `buildIndex`.
  void SupersedePendingLoad(int buildIndex);
  std::shared_ptr<SceneLoad> pendingLoad_;
  int loadFrames_ = 1;

  std::vector<Behaviour*> live_;
  // The live behaviours that override PhysicsStep, Frame, LateFrame (in live_ order); emptied slots
  // are null until Compact, like live_'s.
  std::array<std::vector<Behaviour*>, Behaviour::kHookCount> hookLive_;
  bool liveDirty_ = false;
  std::size_t unstarted_ = 0;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  bool routinesDirty_ = false;
  std::vector<Delayed> delayed_;
  bool delayedDirty_ = false;
  std::vector<Ref<Object>> toDestroy_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<SceneObject*> batchRoots_;
  int batch_ = 0;

  float delta_ = 0.0f;
  double time_ = 0.0;
  std::uint64_t frame_ = 0;
  double physicsAccumulator_ = 0.0;
  bool quitRequested_ = false;
  bool running_ = true;
  int screenWidth_ = 1080;
  int screenHeight_ = 1920;
};

// Shorthands for the current world.
inline float DeltaTime() { return World::Current().deltaTime(); }
inline double GameTime() { return World::Current().time(); }
inline SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr) {
  return World::Current().Instantiate(original, parent);
}
inline void Destroy(SceneObject* o) { World::Current().Destroy(o); }
inline void Destroy(Component* c) { World::Current().Destroy(c); }

}  // namespace eng
