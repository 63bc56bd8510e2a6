/*
 * Plays a short tone when the UI event system reports a button click, and a two-note clip when the
 * coin event finds a higher amount than the one last seen. Both clips are built on first use and
 * shared by all instances.
 */
#include "game/core/ui_sounds.hpp"

#include "engine/ui/ui.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/economy/currency_mgr.hpp"

const eng::AudioClipPtr& UiSounds::ClickClip() {
  static const eng::AudioClipPtr clip = eng::AudioClip::Tone("ButtonClick", 0.06f, 1350.0f, 0.35f);
  return clip;
}

const eng::AudioClipPtr& UiSounds::CoinClip() {
  // Two rising notes, the second held: the sound of a coin.
  static const eng::AudioClipPtr clip =
      eng::AudioClip::Sequence("Coins", {eng::AudioClip::Tone("CoinLow", 0.08f, 988.0f, 0.4f),
                                         eng::AudioClip::Tone("CoinHigh", 0.3f, 1319.0f, 0.4f)});
  return clip;
}

void UiSounds::FirstFrame() {
  eng::UiEventSystem::Get().buttonClicked.Subscribe(this, &UiSounds::OnButtonClicked);
  CurrencyMgr::OnCoinChange().Subscribe(this, &UiSounds::OnCoinChange);
  // The baseline must be the real amount: left at 0, the first purchase would look like a gain and
  // chime.
  coins_ = CurrencyMgr::GetCurrency(CurrencyType::Coin);
  listening_ = true;
}

void UiSounds::Destroyed() {
  if (!listening_) return;
  // The UI system may already be gone at teardown, so it is looked up with null checks.
  if (eng::World* world = eng::World::CurrentOrNull())
    if (auto* ui = world->FindSystem<eng::UiEventSystem>()) ui->buttonClicked.Unsubscribe(this, &UiSounds::OnButtonClicked);
  CurrencyMgr::OnCoinChange().Unsubscribe(this, &UiSounds::OnCoinChange);
  listening_ = false;
}

void UiSounds::OnButtonClicked() { AudioMgr::Instance()->PlayClip(ClickClip(), false); }

void UiSounds::OnCoinChange() {
  const std::int32_t now = CurrencyMgr::GetCurrency(CurrencyType::Coin);
  if (now > coins_) AudioMgr::Instance()->PlayClip(CoinClip(), false);
  // Recorded after a drop too: going 1000, 900, 950 chimes at 950.
  coins_ = now;
}
