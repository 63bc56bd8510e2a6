#pragma once
// A behaviour with one shared instance that survives scene loads.
//
//   class UIMgr : public SingletonMono<UIMgr> {
//    public:
//     static constexpr const char* kTypeName = "UIMgr";
//   };
//   UIMgr::Instance()->...
//
// Instance() returns the existing instance, else the first active UIMgr in the loaded scenes, else
// a copy of the template "Singleton/UIMgr", else a new object named "UIMgr" with a bare UIMgr. The
// creation hook keeps the first instance and destroys the object of any later copy (for example the
// one a newly loaded scene brings along). A derived class that overrides Created() replaces that
// check. Main thread only; the lock only guards creation and is re-entrant because creating the
// component runs its creation hook, which reads Instance() again.
#include <mutex>
#include <string>

#include "engine/core/core.hpp"
#include "game/core/singleton_name.hpp"

template <class T>
class SingletonMono : public eng::Behaviour {
 public:
  SingletonMono() = default;

  static T* Instance() {
    static_assert(SingletonNamed<T>, "a singleton declares static constexpr const char* kTypeName");
    if (instance) return instance.get();
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    eng::World& world = eng::World::Current();
    if (std::vector<T*> found = world.FindAll<T>(); !found.empty()) {
      instance = found.front();
    } else if (eng::SceneObject* tpl = eng::Resources::LoadTemplate(std::string("Singleton/") + T::kTypeName)) {
      eng::SceneObject* copy = world.Instantiate(*tpl);
      instance = copy->GetComponentInChildren<T>(true);
      if (!instance) {
        // Broken content: a template without the component is no instance; fall back to a bare one.
        eng::Log::Error(std::string("Singleton/") + T::kTypeName + " has no " + T::kTypeName + " component");
        world.Destroy(copy);
      }
    }
    if (!instance) {
      eng::Log::Info("Singleton===临时创建的单例===");
      eng::SceneObject* object = eng::SceneObject::Create(T::kTypeName);
      instance = object->AddComponent<T>();
    }
    if (instance && world.isRunning()) world.KeepAcrossLoads(instance->object());
    return instance.get();
  }

 protected:
  // The duplicate check: the first instance stays for the process, later copies remove their object.
  void Created() override {
    T* shared = Instance();
    if (shared && shared == static_cast<T*>(this)) {
      eng::World::Current().KeepAcrossLoads(object());
      return;
    }
    eng::World::Current().Destroy(object());
  }

  // Empty until first found or created, and again once that instance is destroyed.
  inline static eng::Ref<T> instance;
  inline static std::recursive_mutex instanceLock;
};
