// The repeated hooks (PhysicsStep, Frame, LateFrame) run only on behaviours whose class overrides
// them, still in the order the behaviours went live, whatever the class hierarchy or the access of
// the override.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"

namespace {

using eng::Behaviour;
using eng::SceneObject;

std::vector<std::string>* journal = nullptr;

void Note(const Behaviour& b, const char* what) {
  if (journal) journal->push_back(b.object()->name() + ":" + what);
}

class Everything : public Behaviour {
 public:
  void PhysicsStep() override { Note(*this, "step"); }
  void Frame() override { Note(*this, "frame"); }
  void LateFrame() override { Note(*this, "late"); }
};

class StepOnly : public Behaviour {
 public:
  void PhysicsStep() override { Note(*this, "step"); }
};

// The override is private: the world still calls it through the base.
class PrivateLate : public Behaviour {
 private:
  void LateFrame() override { Note(*this, "late"); }
};

class Mid : public Behaviour {
 public:
  void Frame() override { Note(*this, "frame"); }
};
// Overrides nothing itself: Mid's Frame runs.
class Leaf : public Mid {};

// Overrides none of the three.
class Quiet : public Behaviour {
 public:
  void FirstFrame() override { Note(*this, "first"); }
};

// Disables or enables another behaviour from its Frame hook.
class Switcher : public Behaviour {
 public:
  Behaviour* target = nullptr;
  bool enable = false;
  void Frame() override {
    Note(*this, "frame");
    if (target) target->SetEnabled(enable);
    target = nullptr;
  }
};

class HookDispatchTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    journal = &seen;
  }
  void TearDown() override {
    WorldTest::TearDown();
    journal = nullptr;
  }
  template <class T>
  T* Make(const std::string& name) {
    return SceneObject::Create(name)->AddComponent<T>();
  }
  // One frame with exactly one physics step.
  std::vector<std::string> Frame() {
    seen.clear();
    Tick(1, eng::World::kPhysicsStep);
    return seen;
  }
  std::vector<std::string> seen;
};

TEST_F(HookDispatchTest, EachHookRunsOnItsOverridersInLiveOrder) {
  Make<Quiet>("q");
  Make<Everything>("e");
  Make<StepOnly>("s");
  Make<PrivateLate>("p");
  Make<Leaf>("l");
  EXPECT_EQ(Frame(), (std::vector<std::string>{"q:first", "e:step", "s:step", "e:frame", "l:frame", "e:late", "p:late"}));
  EXPECT_EQ(world().liveBehaviourCount(), 5u);

  // A copy keeps what its class overrides.
  SceneObject* copy = eng::Instantiate(*world().FindByName("s"));
  copy->SetName("s2");
  eng::Instantiate(*world().FindByName("l"))->SetName("l2");
  EXPECT_EQ(Frame(), (std::vector<std::string>{"e:step", "s:step", "s2:step", "e:frame", "l:frame", "l2:frame",
                                               "e:late", "p:late"}));
}

TEST_F(HookDispatchTest, DisablingAndEnablingDuringAFrameActsAsBefore) {
  auto* sw = Make<Switcher>("sw");
  auto* e = Make<Everything>("e");
  auto* p = Make<PrivateLate>("p");
  Frame();

  // Disabled by an earlier Frame hook: none of its later hooks run this frame.
  sw->target = e;
  EXPECT_EQ(Frame(), (std::vector<std::string>{"e:step", "sw:frame", "p:late"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"sw:frame", "p:late"}));

  // Enabled again from a Frame hook: it now comes last, misses this frame's Frame pass (that list
  // was taken when the pass began) and joins the late pass.
  sw->target = e;
  sw->enable = true;
  EXPECT_EQ(Frame(), (std::vector<std::string>{"sw:frame", "p:late", "e:late"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"e:step", "sw:frame", "e:frame", "p:late", "e:late"}));

  // Destroyed: its hooks stop once the frame that destroyed it is over.
  eng::Destroy(p);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"e:step", "sw:frame", "e:frame", "p:late", "e:late"}));
  EXPECT_EQ(Frame(), (std::vector<std::string>{"e:step", "sw:frame", "e:frame", "e:late"}));
}

}  // namespace
