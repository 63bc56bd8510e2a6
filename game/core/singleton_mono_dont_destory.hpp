#pragma once
// A behaviour with one shared instance per scene: it lives and dies with the scene that holds it,
// and the first access after a scene change finds the new scene's copy or makes a fresh one.
//
//   class DistanceMgr : public SingletonMonoDontDestory<DistanceMgr> {
//    public:
//     static constexpr const char* kTypeName = "DistanceMgr";
//   };
//
// Instance() returns the existing instance, else the first active component in the loaded scenes,
// else a new object named after the type with a bare component (no template is used, nothing is
// kept across loads). The creation hook destroys the object of any copy that is not the instance;
// a derived class that overrides Created() replaces that check. Main thread only; the lock is
// re-entrant for the same reason as SingletonMono's.
#include <mutex>

#include "engine/core/core.hpp"
#include "game/core/singleton_name.hpp"

template <class T>
class SingletonMonoDontDestory : public eng::Behaviour {
 public:
  SingletonMonoDontDestory() = default;

  static T* Instance() {
    static_assert(SingletonNamed<T>, "a singleton declares static constexpr const char* kTypeName");
    if (instance) return instance.get();
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (std::vector<T*> found = eng::World::Current().FindAll<T>(); !found.empty()) {
      instance = found.front();
    } else {
      eng::Log::Info("Singleton===临时创建的单例===");
      eng::SceneObject* object = eng::SceneObject::Create(T::kTypeName);
      instance = object->AddComponent<T>();
    }
    return instance.get();
  }

 protected:
  void Created() override {
    T* shared = Instance();
    if (shared && shared != static_cast<T*>(this)) {
      eng::World::Current().Destroy(object());
      return;
    }
    instance = static_cast<T*>(this);
  }

  inline static eng::Ref<T> instance;
  inline static std::recursive_mutex instanceLock;
};
