#pragma once
// A pool of reusable engine objects: idle ones wait in `waitAcquireQueue` (oldest released first),
// handed-out ones in `acquiredQueue` (oldest acquired first). The pool makes objects up to
// `Capacity`; `createdCount` never goes down, so Remove() and Clear() give no capacity back. When
// the capacity is reached and nothing is idle, the overflow policy decides: AcquirePrev takes over
// the object in use longest, AcquireNull hands out nothing.
//
// Entries are weak references: an object destroyed behind the pool's back leaves an empty entry,
// which is replaced by a new object when it comes up. Release() checks nothing: callers release each
// acquired object exactly once. Concrete pools say how an object is made, activated, deactivated
// and destroyed (ComponentPool<T>, SceneObjectPool). Main thread only.
#include <cstdint>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"
#include "game/core/callback.hpp"

enum class AcquireTypeWhenOverflow : std::int32_t {
  AcquirePrev = 0,
  AcquireNull = 1,
};

template <class T>
class BaseObjectPool {
 public:
  explicit BaseObjectPool(int _capacity) : Capacity(_capacity) {}
  BaseObjectPool(const BaseObjectPool&) = delete;
  BaseObjectPool& operator=(const BaseObjectPool&) = delete;
  virtual ~BaseObjectPool() = default;

  // Hands out an object, or null. A newly made one is put under `_parent` (may be null); one taken
  // from the idle list keeps its parent.
  T* Acquire(eng::SceneObject* _parent, AcquireTypeWhenOverflow _acquireType) {
    T* obj = nullptr;
    if (!waitAcquireQueue.empty()) {
      obj = waitAcquireQueue.front().get();
      waitAcquireQueue.erase(waitAcquireQueue.begin());
      if (!obj) {
        obj = CreateHandle();
        OnCreate.Invoke(obj);
      }
    } else if (createdCount < Capacity) {
      obj = CreateHandle(_parent);
      OnCreate.Invoke(obj);
      ++createdCount;
    } else {
      if (acquiredQueue.empty()) {
        eng::Log::Info("当前池子内对象数量大于最大容量 -- 创建失败");
        return nullptr;
      }
      if (_acquireType == AcquireTypeWhenOverflow::AcquireNull) return nullptr;
      obj = acquiredQueue.front().get();
      acquiredQueue.erase(acquiredQueue.begin());
      if (!obj) {
        eng::Log::Info("要取出的物体为空 --- 创建");
        obj = CreateHandle();
        OnCreate.Invoke(obj);
      }
      ReleaseHandle(obj);
      OnRelease.Invoke(obj);
      acquiredQueue.emplace_back(obj);
      AcquireHandle(obj);
      OnAcquire.Invoke(obj);
      eng::Log::Info("当前池子内对象数量大于最大容量 -- 取最先进入的物体");
      return obj;
    }
    acquiredQueue.emplace_back(obj);
    AcquireHandle(obj);
    OnAcquire.Invoke(obj);
    return obj;
  }
  T* Acquire(AcquireTypeWhenOverflow _acquireType) { return Acquire(nullptr, _acquireType); }

  // Puts the object to rest and back on the idle list.
  void Release(T* _releaseObj) {
    ReleaseHandle(_releaseObj);
    waitAcquireQueue.emplace_back(_releaseObj);
    EraseFirst(acquiredQueue, _releaseObj);
    OnRelease.Invoke(_releaseObj);
  }

  // Forgets the object without touching it; it still counts against the capacity.
  void Remove(T* _obj) {
    EraseFirst(waitAcquireQueue, _obj);
    EraseFirst(acquiredQueue, _obj);
    OnRemove.Invoke(_obj);
  }

  void Clear() { DestroyHandle(); }

  // Idle objects.
  int CurrentCount() const { return static_cast<int>(waitAcquireQueue.size()); }
  int CreatedCount() const { return createdCount; }
  const std::vector<eng::Ref<T>>& WaitAcquireQueue() const { return waitAcquireQueue; }
  const std::vector<eng::Ref<T>>& AcquiredQueue() const { return acquiredQueue; }

  Event<T*> OnCreate;   // after the pool made an object
  Event<T*> OnAcquire;  // after an object was handed out
  Event<T*> OnRelease;  // after an object was taken back
  Event<T*> OnRemove;   // after an object was removed
  Event<T*> OnDestroyed;  // for subscribers; the pool never raises it

  // How many objects the pool may make.
  int Capacity;

 protected:
  virtual T* CreateHandle() = 0;
  virtual T* CreateHandle(eng::SceneObject* _parent) = 0;
  // Makes the object ready for use; the result is not used by the pool.
  virtual T* AcquireHandle(T* _acquireObj) = 0;
  virtual void ReleaseHandle(T* _releaseObj) = 0;
  // Destroys every object of the pool and empties both lists.
  virtual void DestroyHandle() = 0;

  std::vector<eng::Ref<T>> waitAcquireQueue;
  std::vector<eng::Ref<T>> acquiredQueue;
  int createdCount = 0;

 private:
  static void EraseFirst(std::vector<eng::Ref<T>>& list, T* obj) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == obj) {
        list.erase(it);
        return;
      }
    }
  }
};
