// The flow screens on the authored scenes: the menu's start, start-fly with and without an animation
// machine, the drag window's return, the pause window's three ways out (the treasure chest under the
// remote-switch rules included), the result window's payout that a flight gets once, the shine.
#include <string>
#include <vector>

#include "game/content/cycle_content.hpp"
#include "game/content/flight_content.hpp"
#include "game/economy/flight_reward.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/plane.hpp"
#include "game/screens/shine_image.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"
#include "tests/game/screens/cycle_fixture.hpp"

namespace {

using cycle_testing::CycleTest;
using ORV::ADFrame::ADLimitType;
using ORV::ADFrame::ADMgr;
using ORV::ADFrame::NativeType;

class FlowTest : public CycleTest {
 protected:
  template <class W>
  W* Window() {
    return world().FindAll<W>(true).empty() ? nullptr : world().FindAll<W>(true).front();
  }
  // The flight ended `distance` metres out: the plane crashed, the result window is up.
  ResultWnd* ShowResult(int distance) {
    Plane::Instance()->SetCurrentStateType(PlaneStateType::Crashed);
    DistanceMgr::Instance()->distance = distance;
    UIMgr::OpenWnd<ResultWnd>();
    TickFor(0.4f);
    return Window<ResultWnd>();
  }
  // Ticks until the play scene has been loaded again (the old plane gone, a new one there), at most 5 s.
  bool Reloaded(const eng::Ref<Plane>& old) {
    for (int i = 0; i < 300; ++i) {
      Tick();
      const ScenarioMgr* s = world().FindFirst<ScenarioMgr>();
      if (!old && Plane::Instance() && s && !s->IsSwitching()) return true;
    }
    return false;
  }
};

TEST_F(FlowTest, TheMenusStartButtonLoadsThePlayScene) {
  world().LoadScene(1);
  TickFor(0.5f);
  Click(cycle_content::kMenuStartButtonName);
  EXPECT_TRUE(Reloaded(eng::Ref<Plane>()));
  EXPECT_EQ(world().activeScene().buildIndex(), 2);
  EXPECT_TRUE(Window<UpgradePlaneWnd>()->Visible());
}

TEST_F(FlowTest, StartFlyRestsThePlaneAndSwapsTheWindowsWithAndWithoutAnAnimationMachine) {
  for (bool machine : {true, false}) {
    SCOPED_TRACE(machine ? "with a machine" : "without a machine");
    LoadPlay();
    UpgradePlaneWnd* upgrade = Window<UpgradePlaneWnd>();
    if (!machine && upgrade->anim) {
      world().Destroy(upgrade->anim.get());
      world().FlushDestroyed();
      upgrade->anim = eng::Ref<eng::AnimMachine>();
    }
    Click(flight_content::kStartFlyButtonName);
    TickFor(0.4f);
    EXPECT_EQ(Plane::Instance()->CurrentStateType(), PlaneStateType::Attached);
    EXPECT_FALSE(upgrade->Visible());
    EXPECT_TRUE(Window<DragPlaneWnd>()->Visible());

    // The drag window's return: back to the upgrade screen, the plane off the slingshot.
    Click("ReturnBtn");
    TickFor(0.4f);
    EXPECT_EQ(Plane::Instance()->CurrentStateType(), PlaneStateType::None);
    EXPECT_TRUE(upgrade->Visible());
    EXPECT_FALSE(Window<DragPlaneWnd>()->Visible());
  }
}

TEST_F(FlowTest, ReturnWithoutAnyPlaneLogsAndGoesBack) {
  LoadPlay();
  DragPlaneWnd* drag = Window<DragPlaneWnd>();
  world().Destroy(Plane::Instance()->object());
  Tick();
  drag->plane = eng::Ref<Plane>();
  drag->ReturnBtnOnClick();
  EXPECT_EQ(log().Count(eng::LogLevel::Info, "Plane not found"), 1);
  TickFor(0.4f);
  EXPECT_TRUE(Window<UpgradePlaneWnd>()->Visible());
}

TEST_F(FlowTest, RestartAndTheWatchedDoubleRewardEachPayOnce) {
  struct Case {
    bool doubled;
    int distance;
    int paid;
  } cases[] = {{false, 90, 116}, {true, 90, 233}, {false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + (c.doubled ? " doubled" : ""));
    CycleTest::Reset();
    settings().DeleteAll();
    settings().SetInt("IncomeLevel", 3);
    InstallAds();
    LoadPlay();
    ResultWnd* result = ShowResult(c.distance);
    eng::Ref<Plane> plane(Plane::Instance());
    const int before = Coins();
    Click(c.doubled ? cycle_content::kRewardDoubleButtonName : cycle_content::kRestartButtonName);
    if (c.doubled) {
      EXPECT_EQ(Coins(), before) << "paid before the video was watched";
      auto again = sdk->videos.front();
      Watch();
      again();  // the host answers twice: the showing is claimed already
    }
    EXPECT_EQ(Coins(), before + c.paid);
    EXPECT_TRUE(result->claimed());
    Click(cycle_content::kRestartButtonName);  // a second press while the switch starts
    EXPECT_EQ(Coins(), before + c.paid);
    EXPECT_TRUE(Reloaded(plane));
  }
}

TEST_F(FlowTest, AVideoAnsweredAfterTheRestartPaysNothingAndLoadsNothing) {
  settings().SetInt("IncomeLevel", 3);
  InstallAds();
  LoadPlay();
  ShowResult(90);
  eng::Ref<Plane> first(Plane::Instance());
  Click(cycle_content::kRewardDoubleButtonName);  // the host does not answer (yet)
  Click(cycle_content::kRestartButtonName);
  const int paid = Coins();
  EXPECT_EQ(paid, 1000 + 116);
  ASSERT_TRUE(Reloaded(first));

  // The next flight is under way, then its result is shown: the old answer arrives at either point.
  eng::Ref<Plane> second(Plane::Instance());
  Watch();
  EXPECT_EQ(Coins(), paid);
  ShowResult(50);
  Click(cycle_content::kRewardDoubleButtonName);
  ASSERT_EQ(sdk->videos.size(), 1u);
  auto late = sdk->videos.front();
  Click(cycle_content::kRestartButtonName);
  ASSERT_TRUE(Reloaded(second));
  eng::Ref<Plane> third(Plane::Instance());
  late();
  TickFor(1.0f);
  EXPECT_EQ(Coins(), paid + 65);
  EXPECT_TRUE(third) << "a late answer started another load";
  EXPECT_EQ(log().Count(eng::LogLevel::Warning, "ResultWnd: 迟到的双倍奖励, 这次飞行已经结算, 不再发放"), 2);
}

TEST_F(FlowTest, ASkippedVideoLeavesTheResultWindowUnpaid) {
  InstallAds();
  LoadPlay();
  ResultWnd* result = ShowResult(120);
  Click(cycle_content::kRewardDoubleButtonName);
  sdk->videos.clear();  // never answered
  TickFor(2.0f);
  EXPECT_TRUE(result->Visible());
  EXPECT_FALSE(result->claimed());
  EXPECT_EQ(Coins(), 1000);
}

TEST_F(FlowTest, OpeningAHiddenPauseOrResultWindowAsksForTwoNatives) {
  InstallAds();
  LoadPlay();
  const int other = sdk->NativesOf(NativeType::Other);
  Click(cycle_content::kPauseButtonName);
  EXPECT_EQ(sdk->NativesOf(NativeType::Other), other + 2);
  const int result = sdk->NativesOf(NativeType::Result);
  UIMgr::OpenWnd<ResultWnd>();
  EXPECT_EQ(sdk->NativesOf(NativeType::Result), result + 2);
}

TEST_F(FlowTest, PauseContinuesAndRestartsWithoutPaying) {
  InstallAds();
  LoadPlay();
  PauseWnd* pause = Window<PauseWnd>();
  Click(cycle_content::kPauseButtonName);
  TickFor(0.4f);
  ASSERT_TRUE(pause->Visible());
  Click(pause->continueGameButton.get());
  TickFor(0.4f);
  EXPECT_FALSE(pause->Visible());

  Click(cycle_content::kPauseButtonName);
  TickFor(0.4f);
  eng::Ref<Plane> plane(Plane::Instance());
  Click(pause->restartGameButton.get());
  EXPECT_TRUE(Reloaded(plane));
  EXPECT_EQ(Coins(), 1000);
  EXPECT_TRUE(Window<UpgradePlaneWnd>()->Visible());
  EXPECT_FALSE(pause->Visible());
}

TEST_F(FlowTest, PauseToTheMenuOpensTheChestOnlyUnderTheVivoSwitchRulesAndKeepsItShown) {
  struct Case {
    ADLimitType type;
    std::vector<bool> answers;
    bool chest;
  } cases[] = {
      {ADLimitType::正常屏蔽, {true}, false},
      {ADLimitType::WMVivo开关屏蔽, {false}, false},
      // The pause window's question uses up the rules' once-per-300-s permission; the overlay's own
      // first frame would ask again, hear no, and hide it at once.
      {ADLimitType::WMVivo开关屏蔽, {true, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    CycleTest::Reset();
    InstallAds();
    ADMgr::ADLimitType = c.type;
    limit->treasureAnswers = c.answers;
    LoadPlay();
    PauseWnd* pause = Window<PauseWnd>();
    Click(cycle_content::kPauseButtonName);
    TickFor(0.4f);
    Click(pause->returnToMainMenuButton.get());
    for (int i = 0; i < 300 && world().activeScene().buildIndex() != 1; ++i) Tick();
    TickFor(1.0f);
    EXPECT_EQ(world().activeScene().buildIndex(), 1);
    TreasureWnd* chest = world().FindFirst<TreasureWnd>();
    EXPECT_EQ(chest != nullptr, c.chest);
    if (chest) {
      EXPECT_TRUE(chest->treasureGO->activeInHierarchy());
      EXPECT_EQ(limit->treasureAsked, 1);
    }
    world().LoadScene(0);  // the next case starts without the kept overlay
  }
}

TEST_F(FlowTest, ShineMovesFourUnitsInAHundredthOfASecondAndStartsOver) {
  BuildScene([](eng::Scene&) {
    eng::SceneObject* o = eng::SceneObject::Create("Shine");
    o->SetPosition(glm::vec3(10.0f, 2.0f, 0.0f));
    o->AddComponent<ShineImage>();
  });
  eng::SceneObject* o = world().FindByName("Shine");
  Tick(1, 0.01f);
  EXPECT_FLOAT_EQ(o->position().x, 14.0f);
  Tick(249, 0.01f);  // 2.5 s: 1000 units, not yet past
  EXPECT_NEAR(o->position().x, 1010.0f, 0.01f);
  Tick(1, 0.01f);
  EXPECT_FLOAT_EQ(o->position().x, 10.0f);
  EXPECT_FLOAT_EQ(o->position().y, 2.0f);
}

}  // namespace
