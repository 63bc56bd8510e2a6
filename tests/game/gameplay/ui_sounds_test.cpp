// The click of every button and the chime of coins gained, heard on the audio manager's pool.
#include <string>

#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/core/ui_sounds.hpp"
#include "game/economy/currency_mgr.hpp"

namespace {

class UiSoundsTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AudioMgr::ResetPool();
    CurrencyMgr::ResetForTests();
    BuildScene([this](eng::Scene&) {
      eng::SceneObject::Create("UiSounds")->AddComponent<UiSounds>();
      eng::SceneObject* canvas = eng::SceneObject::Create("Canvas");
      canvas->AddComponent<eng::Canvas>();
      canvas->AddComponent<eng::UiRect>();
      eng::SceneObject* o = eng::SceneObject::Create("Btn", canvas);
      o->AddComponent<eng::UiRect>();
      o->AddComponent<eng::Image>();
      button = o->AddComponent<eng::Button>();
      button->onClick.Subscribe([this] { ++clicks; });
    });
    Tick();  // first frame: the sounds start listening
  }
  void TearDown() override {
    WorldTest::TearDown();
    CurrencyMgr::ResetForTests();
  }

  // How many sources of the pool hold the clip named `name`.
  static int Holding(const std::string& name) {
    int n = 0;
    for (const auto& s : ComponentPool<eng::AudioSource>::pool().AcquiredQueue())
      if (s && s->clip() && s->clip()->name() == name) ++n;
    return n;
  }

  eng::Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiSoundsTest, ClicksAndCoinGainsSoundAndPurchasesAndDisabledButtonsDoNot) {
  button->HandlePointerClick(eng::PointerEvent{});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Holding("ButtonClick"), 1);

  button->interactable = false;
  button->HandlePointerClick(eng::PointerEvent{});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Holding("ButtonClick"), 1);

  const int coins = CurrencyMgr::GetCurrency(CurrencyType::Coin);
  CurrencyMgr::AddResource(CurrencyType::Coin, 50);
  EXPECT_EQ(Holding("Coins"), 1);
  CurrencyMgr::SetCurrency(CurrencyType::Coin, coins);  // spent: no chime
  EXPECT_EQ(Holding("Coins"), 1);
  CurrencyMgr::AddResource(CurrencyType::Diamond, 5);  // another currency: no chime
  EXPECT_EQ(Holding("Coins"), 1);
}

}  // namespace
