// Object pools: overflow policies, reuse order, empty entries, templates, class-wide pools.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "game/core/component_pool.hpp"
#include "game/core/scene_object_pool.hpp"

namespace {

using eng::LogLevel;
using eng::SceneObject;
using Lines = std::vector<std::string>;

// Takes the on and off hooks and the pool's notifications in one list, so their order relative to
// each other can be checked.
Lines journal;

class Pooled : public eng::Behaviour {
 public:
  int value = 0;
  void Enabled() override { journal.push_back(name() + " on"); }
  void Disabled() override { journal.push_back(name() + " off"); }
};

// Only for the class-wide pool with a template.
class TemplatedPooled : public eng::Behaviour {
 public:
  // Tells a copy of the template from a bare object: the test sets 9 on the template, while a
  // fresh component has 0.
  int value = 0;
};

// Records the pool's notifications.
struct PoolWatcher {
  // Both creation handlers in these tests accept null; the other three notifications are read as
  // carrying an object.
  void Create(Pooled* p) { journal.push_back("create " + (p ? p->name() : std::string("null"))); }
  void Acquire(Pooled* p) { journal.push_back("acquire " + p->name()); }
  void Release(Pooled* p) { journal.push_back("release " + p->name()); }
  void Remove(Pooled* p) { journal.push_back("remove " + p->name()); }
  // The callbacks hold the watcher's address, so it must stay alive while the pool raises
  // notifications.
  void Watch(BaseObjectPool<Pooled>& pool) {
    pool.OnCreate.Add(Callback<Pooled*>::Bind<&PoolWatcher::Create>(this));
    pool.OnAcquire.Add(Callback<Pooled*>::Bind<&PoolWatcher::Acquire>(this));
    pool.OnRelease.Add(Callback<Pooled*>::Bind<&PoolWatcher::Release>(this));
    pool.OnRemove.Add(Callback<Pooled*>::Bind<&PoolWatcher::Remove>(this));
  }
};

class PoolTest : public eng::testing::WorldTest {
 protected:
  // The naming handler is added before a test attaches its watcher, so the watcher's lines already
  // carry the P names.
  void SetUp() override {
    WorldTest::SetUp();
    journal.clear();
    // Every pooled object gets a name in creation order, so journals can say which one.
    pool.OnCreate.Add([](Pooled* p) {
      if (p) p->object()->SetName("P" + std::to_string(++made));
    });
    // The counter is static and outlives a fixture, while the pool is new for each test. Without
    // the reset the names would not start at P1.
    made = 0;
  }
  Pooled* Get(AcquireTypeWhenOverflow type = AcquireTypeWhenOverflow::AcquirePrev) { return pool.Acquire(type); }

  ComponentPool<Pooled> pool{2};
  inline static int made = 0;
};

// With capacity 2 and both objects in use, a third request releases P1 and acquires it again. The
// holder of P1 is not asked; its object is simply switched off, on and handed out anew.
TEST_F(PoolTest, AcquirePrevTakesOverTheObjectInUseLongest) {
  PoolWatcher watcher;
  watcher.Watch(pool);
  Pooled* a = Get();
  Pooled* b = Get();
  journal.clear();
  EXPECT_EQ(Get(), a);
  EXPECT_EQ(journal, (Lines{"P1 off", "release P1", "P1 on", "acquire P1"}));
  EXPECT_EQ(log().Count(LogLevel::Info, "当前池子内对象数量大于最大容量 -- 取最先进入的物体"), 1);
  // A went to the end of the in-use list: B is now the oldest.
  EXPECT_EQ(Get(), b);
  // Both takeovers reused existing objects, so the count stays at the two made at the start.
  EXPECT_EQ(pool.CreatedCount(), 2);
}

TEST_F(PoolTest, AcquireNullHandsOutNothingSilently) {
  Get(AcquireTypeWhenOverflow::AcquireNull);
  Get(AcquireTypeWhenOverflow::AcquireNull);
  // Making objects without a template writes info lines, which would hide whether the refused
  // request is silent.
  log().Clear();
  EXPECT_EQ(Get(AcquireTypeWhenOverflow::AcquireNull), nullptr);
  EXPECT_TRUE(log().lines().empty());
}

// Idle objects form a queue: a is released before b and comes back before b. Releasing switches
// the object off, acquiring switches it on again.
TEST_F(PoolTest, ReleasedObjectsComeBackOldestReleasedFirst) {
  Pooled* a = Get();
  Pooled* b = Get();
  pool.Release(a);
  pool.Release(b);
  EXPECT_FALSE(a->object()->activeSelf());
  EXPECT_EQ(pool.CurrentCount(), 2);
  EXPECT_EQ(Get(), a);
  EXPECT_EQ(Get(), b);
  EXPECT_TRUE(a->object()->activeSelf());
  EXPECT_EQ(pool.CreatedCount(), 2);
}

// The created count is not lowered by Remove. With capacity 1 the pool stays full at one created
// object, yet has nothing idle and nothing in use to take over, so even AcquirePrev returns null.
TEST_F(PoolTest, ARemovedObjectStillCountsAgainstTheCapacity) {
  PoolWatcher watcher;
  watcher.Watch(pool);
  pool.Capacity = 1;
  Pooled* a = Get();
  pool.Remove(a);
  EXPECT_EQ(journal.back(), "remove P1");
  // Remove takes the object out of the pool's lists without switching it off, unlike Release.
  EXPECT_TRUE(a->object()->activeSelf());  // left as it was
  EXPECT_EQ(Get(), nullptr);
  EXPECT_EQ(log().Count(LogLevel::Info, "当前池子内对象数量大于最大容量 -- 创建失败"), 1);
}

TEST_F(PoolTest, EmptyEntriesAreReplacedWithoutRaisingTheCount) {
  // An idle entry whose object died.
  eng::Ref<Pooled> a(Get());
  pool.Release(a.get());
  // Destroy takes effect at the flush, so both calls are needed before the pool's entry is really
  // empty.
  world().Destroy(a->object());
  world().FlushDestroyed();
  Pooled* replacement = Get();
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->name(), "P2");
  // P2 takes the place of the dead P1 in the count, so a lost object does not use up capacity.
  EXPECT_EQ(pool.CreatedCount(), 1);

  // An in-use entry whose object died, met while taking over under AcquirePrev.
  Get();
  world().Destroy(replacement->object());
  world().FlushDestroyed();
  // P2 and P3 were in use and the pool was full at 2, so this request takes over the oldest entry.
  // That is the dead P2, and P4 is made in its place.
  Pooled* taken = Get();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->name(), "P4");
  EXPECT_EQ(log().Count(LogLevel::Info, "要取出的物体为空 --- 创建"), 1);
  // Four objects were made without a template, P1 to P4, although the created count ends at 2.
  EXPECT_EQ(log().Count(LogLevel::Info, "当前预制体为空 - 生成临时物体"), 4);
  EXPECT_EQ(pool.CreatedCount(), 2);
}

// The pool is shared by every user of the component type, so this test has a type of its own and
// leaves pools of Pooled alone.
TEST_F(PoolTest, TheClassWidePoolCopiesItsTemplateKeepsCopiesAcrossLoadsAndClearGivesNothingBack) {
  world().AddBuildScene("next", [](eng::Scene&) {});
  SceneObject* tplObject = SceneObject::Create("Audio");
  auto* tpl = tplObject->AddComponent<TemplatedPooled>();
  tpl->value = 9;
  ComponentPool<TemplatedPooled>& shared = ComponentPool<TemplatedPooled>::CreatePool(tpl, 2);
  EXPECT_EQ(&shared, &ComponentPool<TemplatedPooled>::pool());
  EXPECT_EQ(shared.Capacity, 2);

  TemplatedPooled* first = shared.Acquire(AcquireTypeWhenOverflow::AcquireNull);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, tpl);
  EXPECT_EQ(first->value, 9);
  eng::Ref<TemplatedPooled> firstRef(first);
  // The load removes the template from under the pool while the pool's own copy survives, so later
  // requests can no longer copy the value 9.
  world().LoadScene(0);  // the template goes with its scene, the copy stays
  EXPECT_TRUE(firstRef);

  // The template is gone, so the pool makes a plain object with value 0. This is the second
  // creation, which uses up the capacity of 2.
  TemplatedPooled* bare = shared.Acquire(AcquireTypeWhenOverflow::AcquireNull);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->value, 0);
  EXPECT_EQ(log().Count(LogLevel::Info, "当前预制体为空 - 生成临时物体"), 1);

  SceneObject* bareObject = bare->object();
  shared.Release(first);
  // At this point first is idle and bare is in use. Clear destroys the idle one and lets go of the
  // other, whose object stays in the world.
  shared.Clear();
  world().FlushDestroyed();
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(world().FindByName(bareObject->name()), bareObject);  // the object stays
  EXPECT_EQ(shared.CurrentCount(), 0);
  // Clear empties the lists but keeps the created count at 2. The pool is still full with nothing
  // to take over, so it makes nothing.
  EXPECT_EQ(shared.Acquire(AcquireTypeWhenOverflow::AcquirePrev), nullptr);
  EXPECT_EQ(log().Count(LogLevel::Info, "当前池子内对象数量大于最大容量 -- 创建失败"), 1);
}

// The lookup goes by the template's name and not by the object. Asking again with another object
// called Coin returns the same pool, now with the new template and the capacity changed from 3 to
// 5.
TEST_F(PoolTest, SceneObjectPoolsAreSharedByTemplateName) {
  SceneObject* first = SceneObject::Create("Coin");
  SceneObject* second = SceneObject::Create("Coin");
  SceneObjectPool& p1 = SceneObjectPool::CreatePool(first, 3);
  SceneObjectPool& p2 = SceneObjectPool::CreatePool(second, 5);
  EXPECT_EQ(&p1, &p2);
  EXPECT_EQ(p2.template_.get(), second);
  EXPECT_EQ(p2.Capacity, 5);
  EXPECT_NE(&SceneObjectPool::CreatePool(SceneObject::Create("Gem"), 5), &p1);

  // All requests without a template share one pool, and the later call sets its capacity from 1 to
  // 4.
  SceneObjectPool& none1 = SceneObjectPool::CreatePool(nullptr, 1);
  SceneObjectPool& none2 = SceneObjectPool::CreatePool(nullptr, 4);
  EXPECT_EQ(&none1, &none2);
  EXPECT_EQ(none2.Capacity, 4);
}

// Unlike the component pool above, which keeps its copies across loads, these objects sit under a
// parent in the scene and go with it.
TEST_F(PoolTest, SceneObjectPoolMakesObjectsUnderTheParentThatDieWithTheScene) {
  world().AddBuildScene("next", [](eng::Scene&) {});
  SceneObject* tpl = SceneObject::Create("Spark");
  SceneObject* parent = SceneObject::Create("Effects");
  SceneObjectPool& sparks = SceneObjectPool::CreatePool(tpl, 2);
  SceneObject* s = sparks.Acquire(parent, AcquireTypeWhenOverflow::AcquireNull);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->parent(), parent);
  EXPECT_EQ(s->name(), "Spark");
  sparks.Release(s);
  EXPECT_FALSE(s->activeSelf());

  // Without a template the object is created bare, but it is still placed under the parent.
  SceneObject* bare = SceneObjectPool::CreatePool(nullptr, 10).Acquire(parent, AcquireTypeWhenOverflow::AcquireNull);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->parent(), parent);

  eng::Ref<SceneObject> sRef(s);
  // The idle object is destroyed with the scene even though the pool still lists it.
  world().LoadScene(0);
  EXPECT_FALSE(sRef);
  // Pools are found again by name, so both are emptied here; Clear must cope with entries whose
  // objects have already died.
  sparks.Clear();
  SceneObjectPool::CreatePool(nullptr, 10).Clear();
  EXPECT_EQ(sparks.CurrentCount(), 0);
}

}  // namespace
