// Comparable callbacks and multicast notifications.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/core/event.hpp"

namespace {

using eng::Callback;
using eng::Event;

// Journal shared by each listener in these tests, written in call order. SetUp empties it, so
// entries from one test don't reach the next.
std::vector<std::string> calls;

class Listener : public eng::Behaviour {
 public:
  std::string name;
  void OnValue(int v) { calls.push_back(name + " " + std::to_string(v)); }
  void OnValueConst(int v) const { calls.push_back(name + " const " + std::to_string(v)); }
};

class CallbackTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    calls.clear();
  }
  Listener* Make(const std::string& name) {
    auto* l = eng::SceneObject::Create(name)->AddComponent<Listener>();
    l->name = name;
    return l;
  }
};

TEST_F(CallbackTest, CallbacksCompareByFunctionAndTarget) {
  Listener* a = Make("a");
  Listener* b = Make("b");
  using CB = Callback<int>;
  EXPECT_TRUE(CB::Bind<&Listener::OnValue>(a) == CB::Bind<&Listener::OnValue>(a));
  EXPECT_FALSE(CB::Bind<&Listener::OnValue>(a) == CB::Bind<&Listener::OnValue>(b));
  EXPECT_FALSE(CB::Bind<&Listener::OnValue>(a) == CB::Bind<&Listener::OnValueConst>(a));
  EXPECT_TRUE(CB() == CB(nullptr));
  // Binding a null target yields an empty callback that tests false, rather than one that would
  // fail when called.
  EXPECT_FALSE(static_cast<bool>(CB::Bind<&Listener::OnValue>(static_cast<Listener*>(nullptr))));
  const Listener* ca = a;
  CB::Bind<&Listener::OnValueConst>(ca)(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"a const 4"}));
}

TEST_F(CallbackTest, RemovingDuringARaiseSkipsTheRemovedAndRemovalTakesTheMostRecent) {
  Event<int> changed;
  Listener* a = Make("a");
  Listener* b = Make("b");
  const auto ca = Callback<int>::Bind<&Listener::OnValue>(a);
  const auto cb = Callback<int>::Bind<&Listener::OnValue>(b);
  // Statics, so the lambda added below can reach the event and the callback without capturing
  // anything.
  static Event<int>* target = nullptr;
  static Callback<int> toRemove;
  target = &changed;
  toRemove = cb;
  changed.Add(ca);
  changed.Add([](int) { target->Remove(toRemove); });
  changed.Add(cb);
  changed.Add(ca);
  // The list is a, lambda, b, a. The first a logs, the lambda removes b before its turn, and the
  // last a still runs, which leaves three entries.
  changed.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "a 1"}));
  EXPECT_EQ(changed.count(), 3u);

  calls.clear();
  changed.Remove(ca);  // the later of the two
  changed.Add(cb);
  // An empty callback matches no entry, so the lambda's Remove now changes nothing and b, added
  // again at the end, gets its turn.
  toRemove = nullptr;
  changed.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a 2", "b 2"}));
}

TEST_F(CallbackTest, ADestroyedListenerIsSkipped) {
  Event<int> changed;
  Listener* a = Make("a");
  Listener* b = Make("b");
  changed.Add(Callback<int>::Bind<&Listener::OnValue>(a));
  changed.Add(Callback<int>::Bind<&Listener::OnValue>(b));
  world().Destroy(a->object());
  // Destroy only queues the object; flushing carries it out here without running a frame. Nobody
  // removes a's callback, so Invoke has to pass over it by itself.
  world().FlushDestroyed();
  changed.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"b 3"}));
}

}  // namespace
