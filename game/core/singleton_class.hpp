#pragma once
// A plain class with one shared instance, made with its parameterless constructor on first use and
// kept for the whole process. No scene object is involved.
//
//   class LevelMgr : public SingletonClass<LevelMgr> { ... };
//   LevelMgr::Instance()->...
#include <memory>
#include <mutex>

template <class T>
class SingletonClass {
 public:
  SingletonClass() = default;

  static T* Instance() {
    if (instance) return instance.get();
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    instance = std::make_unique<T>();
    return instance.get();
  }

 protected:
  inline static std::unique_ptr<T> instance;
  inline static std::recursive_mutex instanceLock;
};
