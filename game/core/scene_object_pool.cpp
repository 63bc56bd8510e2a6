/*
 * Keeps scene object pools in one shared map and supplies the steps the base pool leaves open.
 * CreatePool finds or makes a pool; the base's Acquire and Release then call the handlers here to
 * copy, show and hide objects.
 */
#include "game/core/scene_object_pool.hpp"

namespace {
// Key prefix of the pool for objects without a template.
constexpr const char* kNoTemplateKey = "SceneObjectPool_NoTemplate_";
}  // namespace

std::map<std::string, std::unique_ptr<SceneObjectPool>>& SceneObjectPool::allPool() {
  static std::map<std::string, std::unique_ptr<SceneObjectPool>> pools;
  return pools;
}

SceneObjectPool& SceneObjectPool::CreatePool(eng::SceneObject* _template, int _capacity) {
  const std::string key = _template ? _template->name() : kNoTemplateKey + std::to_string(poolCount);
  auto& pools = allPool();
  auto it = pools.find(key);
  if (it == pools.end()) it = pools.emplace(key, std::make_unique<SceneObjectPool>()).first;
  SceneObjectPool& p = *it->second;
  // Runs for an existing pool too: objects already made stay as they are, and only later ones copy
  // the new template.
  p.template_ = _template;
  p.Capacity = _capacity;
  return p;
}

eng::SceneObject* SceneObjectPool::CreateHandle() { return CreateHandle(nullptr); }

eng::SceneObject* SceneObjectPool::CreateHandle(eng::SceneObject* _parent) {
  if (template_) return eng::World::Current().Instantiate(*template_, _parent);
  eng::Log::Info("当前预制体为空 - 生成临时物体");
  return eng::SceneObject::Create("PooledObject", _parent);
}

eng::SceneObject* SceneObjectPool::AcquireHandle(eng::SceneObject* _acquireObj) {
  if (_acquireObj) _acquireObj->SetActive(true);
  return _acquireObj;
}

void SceneObjectPool::ReleaseHandle(eng::SceneObject* _releaseObj) {
  if (_releaseObj) _releaseObj->SetActive(false);
}

// The lists hold weak references, so clearing them alone would leave the objects in the scene.
// Entries already empty are skipped.
void SceneObjectPool::DestroyHandle() {
  eng::World& world = eng::World::Current();
  for (auto& o : waitAcquireQueue)
    if (o) world.Destroy(o.get());
  for (auto& o : acquiredQueue)
    if (o) world.Destroy(o.get());
  waitAcquireQueue.clear();
  acquiredQueue.clear();
}
