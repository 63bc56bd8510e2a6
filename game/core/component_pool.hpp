#pragma once
// A pool of components of class T, one class-wide pool per T (ComponentPool<T>::pool()).
//
//   auto& sources = ComponentPool<AudioSource>::CreatePool(templateSource, 8);
//   AudioSource* s = sources.Acquire(AcquireTypeWhenOverflow::AcquirePrev);
//   ...
//   sources.Release(s);
//
// New objects are copies of the template component's whole object, or, without a live template,
// bare objects with a new T. They are kept across scene loads (the engine keeps a root, so an
// object made under a parent keeps the parent's root). Acquiring activates the component's object,
// releasing deactivates it.
#include <string>

#include "engine/core/core.hpp"
#include "game/core/object_pool.hpp"

template <class T>
class ComponentPool : public BaseObjectPool<T> {
  using Base = BaseObjectPool<T>;

 public:
  explicit ComponentPool(int _capacity = 10) : Base(_capacity) {}

  // The one pool for T, made with capacity 10 and no template on first use.
  static ComponentPool& pool() {
    static ComponentPool shared(10);
    return shared;
  }
  // Sets the template and capacity of the pool for T and returns it; the last call decides.
  // Objects already made stay in the pool.
  static ComponentPool& CreatePool(T* _template, int _capacity) {
    ComponentPool& p = pool();
    p.template_ = _template;
    p.Capacity = _capacity;
    return p;
  }

  // The template component; may be empty. (Named with a trailing underscore: `template` is a keyword.)
  eng::Ref<T> template_;
  static inline int poolCount = 0;

 protected:
  T* CreateHandle() override { return CreateHandle(nullptr); }
  T* CreateHandle(eng::SceneObject* _parent) override {
    eng::World& world = eng::World::Current();
    T* made = nullptr;
    if (template_ && template_->object()) {
      eng::SceneObject* copy = world.Instantiate(*template_->object(), _parent);
      made = copy->GetComponent<T>();
    }
    if (!made) {
      eng::Log::Info("当前预制体为空 - 生成临时物体");
      made = eng::SceneObject::Create("PooledObject")->AddComponent<T>();
    }
    world.KeepAcrossLoads(made->object());
    return made;
  }
  T* AcquireHandle(T* _acquireObj) override {
    if (_acquireObj && _acquireObj->object()) _acquireObj->object()->SetActive(true);
    return _acquireObj;
  }
  void ReleaseHandle(T* _releaseObj) override {
    if (_releaseObj && _releaseObj->object()) _releaseObj->object()->SetActive(false);
  }
  void DestroyHandle() override {
    eng::World& world = eng::World::Current();
    for (auto& c : this->waitAcquireQueue)
      if (c) world.Destroy(c.get());
    for (auto& c : this->acquiredQueue)
      if (c) world.Destroy(c.get());
    this->waitAcquireQueue.clear();
    this->acquiredQueue.clear();
  }
};
