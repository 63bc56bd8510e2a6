// Routines and delayed calls fire on the expected frames at a fixed delta.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"

namespace {

using eng::SceneObject;

class Timed : public eng::Behaviour {
 public:
  std::vector<std::string> events;
  bool flag = false;

  eng::Routine Sequence() {
    Note("start");
    co_await eng::WaitSeconds{0.1f};
    Note("after 0.1s");
    co_await eng::NextFrame{};
    Note("next frame");
    co_await eng::Until{[this] { return flag; }};
    Note("flag");
  }
  eng::Routine Forever() {
    for (;;) {
      co_await eng::NextFrame{};
      Note("tick");
    }
  }
  // The awaited handle is a temporary: its ownership must end exactly once.
  eng::Routine Outer(eng::RoutineHandle inner) {
    co_await eng::WaitRoutine{inner};
    Note("inner done");
  }
  void Note(const std::string& what) {
    events.push_back(what + "@" + std::to_string(eng::World::Current().frameCount()));
  }
};

class RoutineTest : public eng::testing::WorldTest {
 protected:
  Timed* Make() { return SceneObject::Create("timed")->AddComponent<Timed>(); }
};

TEST_F(RoutineTest, WaitsResumeOnTheExpectedFrames) {
  Timed* t = Make();
  t->StartRoutine(t->Sequence());  // runs to its first wait at once, in frame 0
  Tick(4, 0.02f);                  // 0.08 s: still waiting
  t->flag = true;                   // already true when the frame wait ends
  Tick(4, 0.02f);
  EXPECT_EQ(t->events, (std::vector<std::string>{"start@0", "after 0.1s@5", "next frame@6", "flag@6"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButNotDelayedCalls) {
  Timed* t = Make();
  eng::RoutineHandle h = t->StartRoutine(t->Forever());
  t->Invoke("later", 0.05f, [t] { t->Note("invoked"); });
  Tick(1, 0.02f);
  t->object()->SetActive(false);
  EXPECT_FALSE(h.IsRunning());
  Tick(3, 0.02f);
  EXPECT_EQ(t->events, (std::vector<std::string>{"tick@1", "invoked@3"}));
  // A new routine can be started once the object is active again.
  t->object()->SetActive(true);
  EXPECT_TRUE(t->StartRoutine(t->Forever()).IsRunning());
}

TEST_F(RoutineTest, RepeatingCallsRunUntilCancelledByName) {
  Timed* t = Make();
  t->InvokeRepeating("beat", 0.04f, 0.04f, [t] { t->Note("beat"); });
  t->Invoke("other", 1.0f, [t] { t->Note("other"); });
  Tick(5, 0.02f);
  EXPECT_TRUE(t->IsInvoking("beat"));
  t->CancelInvoke("beat");
  EXPECT_FALSE(t->IsInvoking("beat"));
  EXPECT_TRUE(t->IsInvoking("other"));
  Tick(5, 0.02f);
  EXPECT_EQ(t->events, (std::vector<std::string>{"beat@2", "beat@4"}));
}

TEST_F(RoutineTest, StoppingAndWaitingForAnotherRoutine) {
  Timed* t = Make();
  eng::RoutineHandle inner = t->StartRoutine(t->Forever());
  t->StartRoutine(t->Outer(inner));
  Tick(2);
  t->StopRoutine(inner);
  Tick(1);
  EXPECT_EQ(t->events, (std::vector<std::string>{"tick@1", "tick@2", "inner done@3"}));
  EXPECT_EQ(world().routineCount(), 0u);
}

TEST_F(RoutineTest, DestructionCancelsEverythingOwned) {
  Timed* t = Make();
  eng::RoutineHandle h = t->StartRoutine(t->Forever());
  bool ran = false;
  t->Invoke("x", 0.5f, [&ran] { ran = true; });
  world().Destroy(t->object());
  Tick(60);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_FALSE(ran);
}

}  // namespace
