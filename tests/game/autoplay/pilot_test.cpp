// The scripted players' shared base: the wait until a screen has sat still, the one finger, and
// the end a player reaches once.
#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/autoplay/pilot.hpp"
#include "game/content/ui_content.hpp"

namespace {

// The base's protected steps, called by the test as a player's script would.
class ProbePilot : public Pilot {
 public:
  explicit ProbePilot(eng::World& world) : Pilot(world, [this](std::string_view line) { lines.emplace_back(line); }) {}
  using Pilot::Fail;
  using Pilot::HeldFor;
  using Pilot::Lift;
  using Pilot::Press;
  using Pilot::ScreenCentre;
  using Pilot::touching;

  std::vector<std::string> lines;
};

class PilotTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    BuildScene([](eng::Scene&) {
      eng::SceneObject* root = eng::SceneObject::Create("Root");
      ui_content::MakeRootCanvas(*root, 0);
      eng::SceneObject* button = eng::SceneObject::Create("Button", root);
      ui_content::Place(*button, {0.5f, 0.25f}, {100.0f, 0.0f}, {300.0f, 120.0f});
      eng::SceneObject* hidden = eng::SceneObject::Create("Hidden", root);
      ui_content::Place(*hidden, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 120.0f});
      hidden->SetActive(false);
      eng::SceneObject::Create("NoRect", root);
    });
    Tick();  // lays the rectangles out
  }

  const eng::Touch* Finger() { return eng::Input::Of(world()).FindTouch(0); }
};

TEST_F(PilotTest, HeldForCountsFromTheLastFrameTheConditionBroke) {
  ProbePilot pilot(world());
  // 0.29 s is 18 frames of 1/60 s. Held from the start it would be reached at frame 18; broken at
  // frame 11 it is reached 18 frames later.
  int reached = 0;
  for (int frame = 1; frame <= 60 && reached == 0; ++frame) {
    Tick();
    if (pilot.HeldFor(frame != 11, 0.29)) reached = frame;
  }
  EXPECT_EQ(reached, 29);
}

TEST_F(PilotTest, PressTouchesTheCentreOfAnActiveObjectWithARectangleOnly) {
  ProbePilot pilot(world());
  for (const char* name : {"Missing", "Hidden", "NoRect"}) {
    EXPECT_FALSE(pilot.Press(name)) << name;
    EXPECT_FALSE(pilot.touching()) << name;
  }
  Tick();
  EXPECT_EQ(Finger(), nullptr);

  ASSERT_TRUE(pilot.Press("Button"));
  Tick();
  const eng::SceneObject* button = world().FindByName("Button");
  const glm::vec2 centre = button->GetComponent<eng::UiRect>()->screenRect().center();
  ASSERT_NE(Finger(), nullptr);
  EXPECT_EQ(Finger()->phase, eng::TouchPhase::Began);
  EXPECT_EQ(Finger()->position, centre);
  EXPECT_EQ(ProbePilot::ScreenCentre(*button), centre);

  pilot.Lift();
  pilot.Lift();  // a second lift has no finger to lift
  Tick();
  ASSERT_NE(Finger(), nullptr);
  EXPECT_EQ(Finger()->phase, eng::TouchPhase::Ended);
  Tick();
  EXPECT_EQ(Finger(), nullptr);
}

TEST_F(PilotTest, FailSaysWhyOnceAndLetsGoOfTheFinger) {
  ProbePilot pilot(world());
  ASSERT_TRUE(pilot.Press("Button"));
  Tick();
  EXPECT_FALSE(pilot.finished());

  pilot.Fail("the button went away");
  EXPECT_TRUE(pilot.finished());
  EXPECT_FALSE(pilot.succeeded());
  EXPECT_EQ(pilot.failure(), "the button went away");
  EXPECT_EQ(pilot.lines, std::vector<std::string>{"autoplay: failed: the button went away"});
  EXPECT_FALSE(pilot.touching());
  Tick();
  ASSERT_NE(Finger(), nullptr);
  EXPECT_EQ(Finger()->phase, eng::TouchPhase::Canceled);
}

}  // namespace
