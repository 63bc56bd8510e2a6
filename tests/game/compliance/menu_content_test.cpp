// The menu scene's store-required content: the account strip in the menu window and the one
// behaviour reporter, which lives on across menu loads.
#include <gtest/gtest.h>

#include <string>

#include "engine/testing/fixture.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/compliance/account_buttons.hpp"
#include "game/content/content.hpp"
#include "game/report/game_behavior_mgr.hpp"

namespace {

class MenuContent : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    ORV::ADFrame::ADMgr::ResetForTests();
    eng::Resources::SetAssetFolder(std::string(GLIDER_SOURCE_DIR) + "/assets");
    settings().SetInt("ismailiang", 2);  // a decided installation: the reporter asks no server
    RegisterGameContent(world());
  }
  void TearDown() override {
    WorldTest::TearDown();
    ORV::ADFrame::ADMgr::ResetForTests();
  }
};

TEST_F(MenuContent, TheMenuWindowHoldsTheThreeButtonsAndTheSceneStartsOneReporter) {
  world().LoadScene(1);
  Tick();
  eng::SceneObject* strip = world().FindByName("AccountStrip");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->parent()->name(), "MenuWnd");
  EXPECT_NE(strip->Find("PrivacyBtn")->GetComponent<ORV::PrivacyBtn>(), nullptr);
  EXPECT_NE(strip->Find("MoreBtn")->GetComponent<ORV::MoreBtn>(), nullptr);
  EXPECT_NE(strip->Find("LogOffBtn")->GetComponent<ORV::LogOffBtn>(), nullptr);
  ORV::GameBehaviorMgr* reporter = ORV::GameBehaviorMgr::Instance();
  ASSERT_NE(reporter, nullptr);
  // Its package comes from the ad manager's parameters.
  ASSERT_NE(ORV::ADFrame::ADMgr::Instance(), nullptr);
  EXPECT_EQ(reporter->adParamScriptObject, ORV::ADFrame::ADMgr::Instance()->adParamSO);

  world().LoadScene(2);
  world().LoadScene(1);
  Tick();
  EXPECT_EQ(ORV::GameBehaviorMgr::Instance(), reporter);
  EXPECT_EQ(world().FindAll<ORV::GameBehaviorMgr>().size(), 1u);
  EXPECT_EQ(log().Count(eng::LogLevel::Info, "[GameBehavior] Loaded existing UUID: " + reporter->userUUID), 0)
      << "the set-up ran once";
}

}  // namespace
