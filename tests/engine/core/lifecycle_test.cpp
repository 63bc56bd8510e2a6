// Hook order, references, destruction and scene replacement.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"

namespace {

using eng::Behaviour;
using eng::SceneObject;

std::vector<std::string>* journal = nullptr;

class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  std::string tag;
  void Created() override { Note("created"); }
  void Enabled() override { Note("enabled"); }
  void FirstFrame() override { Note("first"); }
  void PhysicsStep() override { Note("step"); }
  void Frame() override { Note("frame"); }
  void LateFrame() override { Note("late"); }
  void Disabled() override { Note("disabled"); }
  void Destroyed() override { Note("destroyed"); }

 private:
  void Note(const char* what) {
    if (journal) journal->push_back(tag + ":" + what);
  }
};

class LifecycleTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    journal = &seen;
  }
  void TearDown() override {
    WorldTest::TearDown();
    journal = nullptr;
  }
  Recorder* Make(const std::string& name, SceneObject* parent = nullptr, bool active = true) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->SetActive(active);
    return o->AddComponent<Recorder>(name);
  }
  std::vector<std::string> seen;
};

TEST_F(LifecycleTest, HooksRunInOrderThroughCreationActivationReplacementAndDestruction) {
  Recorder* a = Make("a");
  Recorder* b = Make("b", nullptr, false);  // created at its first activation
  EXPECT_EQ(seen, (std::vector<std::string>{"a:created", "a:enabled"}));
  seen.clear();

  Tick(1, 0.02f);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:first", "a:step", "a:frame", "a:late"}));
  seen.clear();

  b->object()->SetActive(true);
  a->object()->SetActive(false);
  Tick(1, 0.01f);  // half a physics step: no step hook this frame
  EXPECT_EQ(seen, (std::vector<std::string>{"b:created", "b:enabled", "a:disabled", "b:first", "b:frame", "b:late"}));
  seen.clear();

  a->object()->SetActive(true);
  eng::Ref<Recorder> aRef(a);
  world().Destroy(a->object());
  EXPECT_TRUE(aRef);  // destruction waits for the end of the frame
  Tick(1, 0.01f);
  EXPECT_FALSE(aRef);
  // a was enabled again (no second creation), ran its hooks this frame, then went.
  EXPECT_EQ(seen, (std::vector<std::string>{"a:enabled", "b:step", "a:step", "b:frame", "a:frame", "b:late",
                                            "a:late", "a:disabled", "a:destroyed"}));
  seen.clear();

  world().AddBuildScene("next", [this](eng::Scene&) { Make("c"); });
  world().LoadScene(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"b:disabled", "b:destroyed", "c:created", "c:enabled"}));
}

TEST_F(LifecycleTest, ChildrenFollowTheirParentsActivityAndDieWithIt) {
  Recorder* parent = Make("p");
  Recorder* child = Make("c", parent->object());
  Recorder* inactiveChild = Make("i", parent->object(), false);
  eng::Ref<Recorder> childRef(child);
  seen.clear();

  parent->object()->SetActive(false);
  EXPECT_EQ(seen, (std::vector<std::string>{"p:disabled", "c:disabled"}));
  EXPECT_FALSE(child->object()->activeInHierarchy());
  EXPECT_TRUE(child->object()->activeSelf());
  seen.clear();

  // Lookups in children include inactive ones on request, in hierarchy order.
  auto all = parent->object()->GetComponentsInChildren<Recorder>(true);
  EXPECT_EQ(all, (std::vector<Recorder*>{parent, child, inactiveChild}));
  EXPECT_TRUE(world().FindAll<Recorder>().empty());

  world().Destroy(parent->object());
  world().FlushDestroyed();
  EXPECT_FALSE(childRef);
  // The never-activated child was never created, so it gets no destruction hook.
  EXPECT_EQ(seen, (std::vector<std::string>{"p:destroyed", "c:destroyed"}));
}

TEST_F(LifecycleTest, ObjectsKeptAcrossLoadsSurviveAndOthersAreDestroyed) {
  world().AddBuildScene("one", [this](eng::Scene&) {
    Make("kept");
    Make("lost");
  });
  world().AddBuildScene("two", [](eng::Scene&) {});
  world().LoadScene(0);
  eng::Ref<Recorder> kept(world().FindByName("kept")->GetComponent<Recorder>());
  eng::Ref<Recorder> lost(world().FindByName("lost")->GetComponent<Recorder>());
  world().KeepAcrossLoads(kept->object());

  auto load = world().LoadSceneAsync("two");
  EXPECT_FALSE(load->isDone());
  EXPECT_TRUE(lost);
  Tick();
  EXPECT_TRUE(load->isDone());
  EXPECT_FLOAT_EQ(load->progress(), 1.0f);
  EXPECT_TRUE(kept);
  EXPECT_FALSE(lost);
  EXPECT_EQ(world().activeScene().name(), "two");
  EXPECT_EQ(world().FindAll<Recorder>(), (std::vector<Recorder*>{kept.get()}));
}

// One load is pending at a time: a newer one supersedes it, and the superseded handle ends at once
// (done, superseded, its scene never built) so that a caller waiting for it is not left waiting.
TEST_F(LifecycleTest, ASecondLoadSupersedesThePendingOneWhichIsDoneAtOnce) {
  int builtOne = 0, builtTwo = 0;
  world().AddBuildScene("one", [&](eng::Scene&) { ++builtOne; });
  world().AddBuildScene("two", [&](eng::Scene&) { ++builtTwo; });
  world().AddBuildScene("three", [](eng::Scene&) {});
  world().SetSceneLoadFrames(3);
  auto first = world().LoadSceneAsync(0);
  Tick();
  const float firstProgress = first->progress();
  EXPECT_GT(firstProgress, 0.0f);
  auto second = world().LoadSceneAsync("two");
  EXPECT_TRUE(first->isDone());
  EXPECT_TRUE(first->superseded());
  EXPECT_FLOAT_EQ(first->progress(), firstProgress) << "its progress stays where it was";
  EXPECT_FALSE(second->isDone());
  EXPECT_FALSE(second->superseded());
  EXPECT_EQ(log().Count(eng::LogLevel::Warning, "scene 0: load superseded by a load of scene 1"), 1);

  // A scene outside the build list loads nothing and leaves the pending load alone.
  auto missing = world().LoadSceneAsync(7);
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->superseded());
  EXPECT_FALSE(second->isDone());

  Tick(3);
  EXPECT_TRUE(second->isDone());
  EXPECT_FALSE(second->superseded());
  EXPECT_FLOAT_EQ(second->progress(), 1.0f);
  EXPECT_EQ(world().activeScene().name(), "two");
  EXPECT_EQ(builtOne, 0);
  EXPECT_EQ(builtTwo, 1);
  Tick(5);
  EXPECT_EQ(builtTwo, 1) << "replaced once";

  // A load at once supersedes a pending one as well.
  auto third = world().LoadSceneAsync("three");
  world().LoadScene(0);
  EXPECT_TRUE(third->isDone());
  EXPECT_TRUE(third->superseded());
  EXPECT_EQ(builtOne, 1);
  Tick(5);
  EXPECT_EQ(world().activeScene().name(), "one");
}

TEST_F(LifecycleTest, HiddenObjectsAreLeftOutOfTypeLookupsButFoundByName) {
  Recorder* r = Make("receiver");
  r->object()->SetHidden(true);
  EXPECT_TRUE(world().FindAll<Recorder>().empty());
  EXPECT_EQ(world().FindByName("receiver"), r->object());
}

TEST_F(LifecycleTest, DisablingABehaviourStopsItsFrameHooksOnly) {
  Recorder* r = Make("r");
  Tick(1, 0.02f);
  seen.clear();
  r->SetEnabled(false);
  Tick(1, 0.02f);
  r->SetEnabled(true);
  Tick(1, 0.01f);
  EXPECT_EQ(seen, (std::vector<std::string>{"r:disabled", "r:enabled", "r:frame", "r:late"}));
}

}  // namespace
