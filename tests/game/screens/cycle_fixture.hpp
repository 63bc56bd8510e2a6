#pragma once
// The game's authored scenes with the real ad manager whose adapter and rules are replaced by
// scripted ones: the adapter keeps every rewarded-video request until the test answers it (as a
// host that answers late, or never), and the rules answer what the test says.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/input/input.hpp"
#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/ads/ad_limit.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/ads/ad_sdk.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/screens/treasure_wnd.hpp"
#include "game/ui/hud_mgr.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/ui_mgr.hpp"

namespace cycle_testing {

// Keeps the success action of every rewarded video; counts natives by type.
class ScriptedSDK : public ORV::ADFrame::ADSDK {
 public:
  std::vector<std::function<void()>> videos;
  std::vector<ORV::ADFrame::NativeType> natives;
  void Reward(std::function<void()> success) override { videos.push_back(std::move(success)); }
  void ShowNativeAd(ORV::ADFrame::NativeType type) override { natives.push_back(type); }
  void ShowBannerAd() override {}
  int NativesOf(ORV::ADFrame::NativeType type) const {
    int n = 0;
    for (auto t : natives) n += t == type;
    return n;
  }
};

// Answers the treasure question from a script (then `treasure`), every other question yes.
class ScriptedLimit : public ORV::ADFrame::ADLimit {
 public:
  std::vector<bool> treasureAnswers;  // used up front to back
  bool treasure = false;
  int treasureAsked = 0;
  bool CanShowBanner() override { return true; }
  bool CanShowOtherNative() override { return true; }
  bool CanShowTreasure() override {
    ++treasureAsked;
    if (!treasureAnswers.empty()) {
      const bool a = treasureAnswers.front();
      treasureAnswers.erase(treasureAnswers.begin());
      return a;
    }
    return treasure;
  }
};

class CycleTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Reset();
    eng::Resources::SetAssetFolder(std::string(GLIDER_SOURCE_DIR) + "/assets");
    ORV::ADFrame::RegisterAdAssetTypes();
    RegisterGameContent(world());
  }
  void TearDown() override {
    Reset();
    WorldTest::TearDown();
  }
  static void Reset() {
    ORV::ADFrame::ADMgr::ResetForTests();
    CurrencyMgr::ResetForTests();
    TreasureWnd::ResetForTests();
    AudioMgr::ResetPool();
  }

  // The real manager (kept across loads), then the scripted adapter and rules in its place.
  void InstallAds() {
    using ORV::ADFrame::ADMgr;
    ASSERT_NE(ADMgr::Instance(), nullptr);
    eng::SceneObject* o = ADMgr::Instance()->object();
    sdk = o->AddComponent<ScriptedSDK>();
    limit = o->AddComponent<ScriptedLimit>();
    ADMgr::CurSDK = sdk;
    ADMgr::CurLimit = limit;
    ADMgr::hasInit = true;
  }

  // The play scene as the result window's restart loads it, its windows opened.
  void LoadPlay() {
    world().LoadScene(2);
    UIMgr::OpenGroup<InGameGroup>();  // a group kept from an earlier play scene shows itself again
    TickFor(0.5f);
  }

  // A press and release on the middle of the object's rectangle, through the pointer routing.
  void Click(const eng::SceneObject* o) {
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->activeInHierarchy()) << o->name() << " is not on screen";
    const glm::vec2 at = o->GetComponent<eng::UiRect>()->screenRect().center();
    eng::Input::Get().BeginTouch(0, at);
    Tick();
    eng::Input::Get().EndTouch(0);
    Tick();
  }
  void Click(const char* name) { Click(world().FindByName(name)); }
  void Click(const eng::Component* c) { Click(c ? c->object() : nullptr); }

  // The prompt dialog of this title while it is shown.
  HUDWnd* Prompt(const std::string& title) {
    const auto it = HUDMgr::PromptWndDict().find(title);
    if (it == HUDMgr::PromptWndDict().end() || !it->second) return nullptr;
    return it->second->object()->activeSelf() ? it->second.get() : nullptr;
  }

  // Answers the oldest pending video as watched.
  void Watch() {
    ASSERT_FALSE(sdk->videos.empty()) << "no rewarded video was requested";
    auto success = std::move(sdk->videos.front());
    sdk->videos.erase(sdk->videos.begin());
    if (success) success();
  }

  static int Coins() { return CurrencyMgr::GetCurrency(CurrencyType::Coin); }

  ScriptedSDK* sdk = nullptr;
  ScriptedLimit* limit = nullptr;
};

}  // namespace cycle_testing
