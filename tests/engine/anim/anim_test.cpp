// Animation machines: timing of state entries, chains, tracks, enable/disable and bad assets.
#include "engine/anim/anim.hpp"

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"

namespace {

using eng::AnimKey;
using eng::AnimMachine;
using eng::AnimMachineAsset;
using eng::AnimProperty;
using eng::SceneObject;

constexpr float kDt = 0.1f;

// Notes "enter <tag> f<frame>" / "exit <tag>"; optionally disables the machine on entry, as a
// window does when its machine reaches the idle state.
class Note : public eng::AnimStateBehaviour {
 public:
  Note(std::vector<std::string>* j, std::string t, bool disableOnEntry = false)
      : journal(j), tag(std::move(t)), disable(disableOnEntry) {}
  void StateEntered(AnimMachine& m) override {
    journal->push_back("enter " + tag + " f" + std::to_string(eng::World::Current().frameCount()));
    if (disable) m.SetEnabled(false);
  }
  void StateExited(AnimMachine&) override { journal->push_back("exit " + tag); }
  std::vector<std::string>* journal;
  std::string tag;
  bool disable;
};

class AnimTest : public eng::testing::WorldTest {
 protected:
  // OnShow (0.25 s: scale 0.5 -> 1, panel opacity 0 -> 1) -> Open (0 s) -> Empty (0 s, default);
  // OnHide (0.1 s) -> Closed (0 s) -> Empty.
  std::shared_ptr<AnimMachineAsset> WindowAsset(bool idleDisables = false) {
    auto a = std::make_shared<AnimMachineAsset>();
    a->name = "window";
    a->defaultState = "Empty";
    a->AddState("OnShow", 0.25f, "Open")
        .AddTrack(AnimProperty::Scale, {AnimKey(0.0f, glm::vec3(0.5f)), AnimKey(0.25f, glm::vec3(1.0f))})
        .AddTrack(AnimProperty::Opacity, {AnimKey(0.0f, 0.0f), AnimKey(0.25f, 1.0f)}, "Panel");
    a->AddState("Open", 0.0f, "Empty").AddBehaviour<Note>(&seen, std::string("open"));
    a->AddState("Empty", 0.0f).AddBehaviour<Note>(&seen, std::string("empty"), idleDisables);
    a->AddState("OnHide", 0.1f, "Closed")
        .AddTrack(AnimProperty::AnchoredPosition, {AnimKey(0.0f, glm::vec2(0, 0)), AnimKey(0.1f, glm::vec2(0, -100))},
                  "Panel");
    a->AddState("Closed", 0.0f, "Empty").AddBehaviour<Note>(&seen, std::string("closed"));
    return a;
  }
  AnimMachine* MakeWindow(std::shared_ptr<const AnimMachineAsset> asset, const std::string& name = "wnd") {
    SceneObject* o = SceneObject::Create(name);
    SceneObject* panel = SceneObject::Create("Panel", o);
    panel->AddComponent<eng::CanvasGroup>();
    panel->AddComponent<eng::UiRect>();
    return o->AddComponent<AnimMachine>(std::move(asset));
  }
  float Alpha(AnimMachine* m) { return m->object()->Find("Panel")->GetComponent<eng::CanvasGroup>()->alpha; }
  std::vector<std::string> seen;
};

TEST_F(AnimTest, PlayedStatesAreToldAtTheNextAdvanceAndChainThroughTheirDurations) {
  AnimMachine* m = MakeWindow(WindowAsset());
  Tick(1, kDt);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter empty f1"}));  // the default state, on enabling

  m->Play("OnHide");
  m->Play("OnShow");  // replaces OnHide before anything was told
  EXPECT_EQ(m->currentStateName(), "OnShow");
  EXPECT_EQ(seen.size(), 1u);
  Tick(1, kDt);
  EXPECT_NEAR(m->object()->localScale().x, 0.7f, 1e-5f);
  EXPECT_NEAR(Alpha(m), 0.4f, 1e-5f);
  EXPECT_NEAR(m->normalizedTime(), 0.4f, 1e-5f);
  Tick(1, kDt);
  EXPECT_NEAR(m->object()->localScale().x, 0.9f, 1e-5f);
  Tick(1, kDt);  // 0.3 s: past the duration; the zero-duration Open passes straight on to Empty
  EXPECT_EQ(seen, (std::vector<std::string>{"enter empty f1", "exit empty", "enter open f4", "exit open",
                                            "enter empty f4"}));
  EXPECT_EQ(m->currentStateName(), "Empty");
  EXPECT_NEAR(m->stateTime(), 0.05f, 1e-5f);  // the time left over
  EXPECT_FLOAT_EQ(m->object()->localScale().x, 1.0f);
  EXPECT_FLOAT_EQ(Alpha(m), 1.0f);

  seen.clear();
  m->Play("OnHide");
  Tick(1, kDt);  // told, and its 0.1 s are over in the same frame
  EXPECT_EQ(seen, (std::vector<std::string>{"exit empty", "enter closed f5", "exit closed", "enter empty f5"}));
  EXPECT_EQ(m->object()->Find("Panel")->GetComponent<eng::UiRect>()->anchoredPosition, glm::vec2(0, -100));
}

TEST_F(AnimTest, ADisabledMachineStandsStillAndEnablingEntersTheDefaultStateUnlessOneWasPlayed) {
  auto asset = WindowAsset();
  AnimMachine* m = MakeWindow(asset);
  AnimMachine* other = MakeWindow(asset, "other");  // shares the asset, not the behaviours
  EXPECT_NE(m->FindStateBehaviour<Note>("Open"), other->FindStateBehaviour<Note>("Open"));
  Tick(1, kDt);
  m->Play("OnShow");
  Tick(1, kDt);
  m->SetEnabled(false);
  Tick(5, kDt);
  EXPECT_EQ(m->currentStateName(), "OnShow");
  EXPECT_NEAR(m->stateTime(), 0.1f, 1e-5f);
  EXPECT_NEAR(m->object()->localScale().x, 0.7f, 1e-5f);

  m->SetEnabled(true);
  EXPECT_EQ(m->currentStateName(), "Empty");
  m->SetEnabled(false);
  m->Play("OnHide");
  m->SetEnabled(true);
  EXPECT_EQ(m->currentStateName(), "OnHide");
  Tick(1, kDt);
  EXPECT_EQ(seen.back(), "enter empty f8");  // OnHide's 0.1 s ran out in this frame
}

TEST_F(AnimTest, AWindowThatSwitchesItsMachineOffWhenIdleStillOpensWhenEnabledAndPlayed) {
  AnimMachine* m = MakeWindow(WindowAsset(/*idleDisables=*/true));
  Tick(1, kDt);
  EXPECT_FALSE(m->enabled());  // the idle state's behaviour switched it off
  seen.clear();

  // Opening: enable (the idle default state would switch it off again), then play at once.
  m->SetEnabled(true);
  m->Play("OnShow");
  Tick(3, kDt);
  EXPECT_EQ(seen, (std::vector<std::string>{"exit empty", "enter open f4", "exit open", "enter empty f4"}));
  EXPECT_FALSE(m->enabled());
  Tick(1, kDt);
  EXPECT_EQ(m->stateTime(), 0.0f);  // switched off on entry: the rest of the frame is not spent
}

TEST_F(AnimTest, BadNamesAndBrokenAssetsAreLoggedAndChangeNothing) {
  AnimMachine* m = MakeWindow(WindowAsset());
  Tick(1, kDt);
  seen.clear();
  EXPECT_FALSE(m->Play("OnFly"));
  EXPECT_EQ(m->currentStateName(), "Empty");
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "animation state OnFly not found on wnd (window)"), 1);
  Tick(1, kDt);
  EXPECT_TRUE(seen.empty());

  auto broken = std::make_shared<AnimMachineAsset>();
  broken->defaultState = "A";
  broken->AddState("A", 0.0f, "B");
  broken->AddState("B", 0.0f, "A").AddTrack(AnimProperty::Scale, {AnimKey(0, 1.0f)}, "Missing");
  broken->AddState("C", 1.0f, "Nowhere");
  AnimMachine* b = SceneObject::Create("b")->AddComponent<AnimMachine>(broken);
  for (const char* line : {"animation machine on b: state A is in a circle of states without duration",
                           "animation machine on b: state C goes on to Nowhere, which does not exist"})
    EXPECT_EQ(log().Count(eng::LogLevel::Error, line), 1) << line;
  Tick(2, kDt);  // the circle is cut off within each frame, and reported once
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "animation track target Missing not found under b"), 1);
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "animation machine on b switched states 256 times in one frame; "
                                              "stopped in A"), 1);

  b->Play("C");
  Tick(20, kDt);
  EXPECT_EQ(b->currentStateName(), "C");  // an unknown next state: it stays
  EXPECT_FLOAT_EQ(b->normalizedTime(), 1.0f);

  EXPECT_FALSE(SceneObject::Create("bare")->AddComponent<AnimMachine>()->Play("A"));
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "animation machine on bare has no asset; cannot play A"), 1);
}

}  // namespace
