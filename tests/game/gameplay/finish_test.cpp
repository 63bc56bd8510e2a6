// The finish line and the distance labels in the authored play scene: who may raise the finish
// prompt and how often, the label's text and its place on screen, the coin label sharing the
// payout's formula, and a whole flight past the line that still ends at the result window.
#include <string>
#include <vector>

#include "game/autoplay/autoplay.hpp"
#include "game/content/cycle_content.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/distance_text.hpp"
#include "game/gameplay/finish_pos.hpp"
#include "game/gameplay/finish_text.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/windows.hpp"
#include "tests/game/screens/cycle_fixture.hpp"

namespace {

using cycle_testing::CycleTest;
using ORV::ADFrame::NativeType;

class FinishTest : public CycleTest {
 protected:
  FinishPos* Finish() { return world().FindByName(cycle_content::kFinishLineName)->GetComponent<FinishPos>(); }
};

TEST(FinishText, LabelAndPlacementOnScreen) {
  EXPECT_EQ(FinishText::Label(87.5f), "距离终点: 87.50米");
  EXPECT_EQ(FinishText::Label(0.125f), "距离终点: 0.13米");
  const glm::vec2 screen(1080.0f, 1920.0f);
  struct Case {
    glm::vec2 in, out;
  } cases[] = {{{-50.0f, 500.0f}, {100.0f, 500.0f}},  {{2000.0f, 500.0f}, {980.0f, 500.0f}},
               {{500.0f, -10.0f}, {500.0f, 100.0f}},  {{500.0f, 5000.0f}, {500.0f, 1820.0f}},
               {{500.0f, 700.0f}, {500.0f, 700.0f}},  {{-1.0f, 9999.0f}, {100.0f, 1820.0f}}};
  for (const Case& c : cases) EXPECT_EQ(FinishText::Clamp(c.in, screen, 100.0f), c.out);
  // A buffer wider than half the screen: the lower limit is tested first and then stands.
  EXPECT_EQ(FinishText::Clamp({10.0f, 10.0f}, {100.0f, 100.0f}, 80.0f), glm::vec2(80.0f, 80.0f));
}

TEST_F(FinishTest, OnlyThePlanesTaggedBodyRaisesThePromptAndOnlyOnce) {
  InstallAds();
  LoadPlay();
  Plane* plane = Plane::Instance();
  FinishPos* finish = Finish();
  // Tagged without a plane (a tagged prop), and the plane's untagged wing.
  eng::SceneObject* prop = eng::SceneObject::Create("Prop");
  prop->SetTag("Player");
  auto* propCollider = prop->AddComponent<eng::BoxCollider>();
  eng::Collider* wing = plane->object()->Find("Wings")->GetComponent<eng::Collider>();
  const int natives = sdk->NativesOf(NativeType::Result);
  finish->TriggerEntered(*propCollider);
  finish->TriggerEntered(*wing);
  EXPECT_EQ(Prompt("到达终点"), nullptr);
  EXPECT_FALSE(finish->reached());

  eng::Collider* body = plane->object()->GetComponent<eng::Collider>();
  for (int i = 0; i < 3; ++i) finish->TriggerEntered(*body);  // re-entry, a wreck sliding through
  HUDWnd* prompt = Prompt("到达终点");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->contentText->text, "恭喜您,到达终点");
  EXPECT_EQ(prompt->confirmText->text, "重新开始");
  EXPECT_EQ(prompt->cancelText->text, "返回主菜单");
  EXPECT_TRUE(prompt->closeBtn->interactable);
  EXPECT_EQ(sdk->NativesOf(NativeType::Result), natives + 1);
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::None) << "the flight goes on";
  EXPECT_EQ(Coins(), 1000);

  // Its cancel goes to the menu.
  Click(prompt->cancleBtn.get());
  for (int i = 0; i < 300 && world().activeScene().buildIndex() != 1; ++i) Tick();
  EXPECT_EQ(world().activeScene().buildIndex(), 1);
}

TEST_F(FinishTest, TheLabelTellsTheDistanceToThePlaneAndTheCoinLabelTheFlightsPay) {
  settings().SetInt("IncomeLevel", 3);
  LoadPlay();
  eng::SceneObject* label = world().FindByName(cycle_content::kFinishLabelName);
  ASSERT_NE(label, nullptr);
  FinishText* follower = world().FindFirst<FinishText>();
  ASSERT_NE(follower, nullptr);
  const glm::vec3 line = follower->object()->position();
  const float d = glm::distance(line, Plane::Instance()->object()->position());
  EXPECT_EQ(label->GetComponent<eng::Text>()->text, FinishText::Label(d));
  const glm::vec2 at = label->GetComponent<eng::UiRect>()->position();
  EXPECT_GE(at.x, 0.0f);
  EXPECT_LE(at.x, static_cast<float>(world().screenWidth()));
  EXPECT_GE(at.y, 0.0f);
  EXPECT_LE(at.y, static_cast<float>(world().screenHeight()));

  DistanceText* coins = world().FindByName("RewardText")->GetComponent<DistanceText>();
  coins->UpdateDistanceText(99);
  EXPECT_EQ(coins->distanceText->text, "128");
  settings().SetInt("IncomeLevel", 1);
  LoadPlay();
  coins->UpdateDistanceText(250);
  EXPECT_EQ(coins->distanceText->text, "275");
  DistanceText* metres = world().FindByName("InGameWnd")->Find("DistanceText")->GetComponent<DistanceText>();
  DistanceMgr::Instance()->distance = 90;
  Plane::Instance()->SetCurrentStateType(PlaneStateType::Crashed);  // the distance stays
  Tick();
  EXPECT_EQ(metres->distanceText->text, "90 米");
}

TEST_F(FinishTest, AFlightPastTheLineGetsThePromptOnceAndStillEndsAtTheResultWindow) {
  InstallAds();
  settings().SetInt("SlingShotLevel", 10);
  settings().SetInt("PlaneLevel", 10);
  LoadPlay();
  Autoplay pilot(world(), [](std::string_view) {});
  for (int i = 0; i < 60 * 130 && !pilot.finished(); ++i) {
    Tick();
    pilot.AfterFrame();
  }
  ASSERT_TRUE(pilot.succeeded()) << pilot.failure();
  EXPECT_GT(pilot.distance(), static_cast<int>(cycle_content::kFinishDistance));
  EXPECT_TRUE(Finish()->reached());
  EXPECT_NE(Prompt("到达终点"), nullptr);
  // One native for the finish, two for the result window's double showing.
  EXPECT_EQ(sdk->NativesOf(NativeType::Result), 3);
  EXPECT_TRUE(world().FindFirst<ResultWnd>()->Visible());
}

}  // namespace
