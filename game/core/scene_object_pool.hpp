#pragma once
// A pool of whole scene objects, one pool per template name (SceneObjectPool::allPool()).
//
//   SceneObjectPool& coins = SceneObjectPool::CreatePool(coinTemplate, 20);
//   eng::SceneObject* c = coins.Acquire(parent, AcquireTypeWhenOverflow::AcquireNull);
//
// New objects are copies of the template, or bare objects without one; they belong to the scene
// they were made in. Acquiring activates an object, releasing deactivates it.
#include <map>
#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "game/core/object_pool.hpp"

class SceneObjectPool : public BaseObjectPool<eng::SceneObject> {
 public:
  explicit SceneObjectPool(int _capacity = 10) : BaseObjectPool(_capacity) {}

  // Every pool by its key, made empty on first use. A pool lives as long as this map holds it.
  static std::map<std::string, std::unique_ptr<SceneObjectPool>>& allPool();
  // The pool for the template's name (all pools without a template share one key), made when
  // missing; its template and capacity are set from this call.
  static SceneObjectPool& CreatePool(eng::SceneObject* _template, int _capacity);

  // The template object; may be empty. (Named with a trailing underscore: `template` is a keyword.)
  eng::Ref<eng::SceneObject> template_;
  static inline int poolCount = 0;

 protected:
  eng::SceneObject* CreateHandle() override;
  eng::SceneObject* CreateHandle(eng::SceneObject* _parent) override;
  eng::SceneObject* AcquireHandle(eng::SceneObject* _acquireObj) override;
  void ReleaseHandle(eng::SceneObject* _releaseObj) override;
  void DestroyHandle() override;
};
