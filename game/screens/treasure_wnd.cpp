/*
 * Runs a tap-to-fill chest overlay whose progress is held only in the width of the fill image. The
 * first frame finds the parts, asks the display rules and connects the buttons; until that has
 * succeeded the frame update does nothing. Taps then add width, frames take it away, and a tap on
 * a full enough bar requests the coin reward and starts a delayed hide. A static reference holds
 * the shared overlay, and a further copy hands over to it when created.
 */
#include "game/screens/treasure_wnd.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/economy/number_format.hpp"

using ORV::ADFrame::ADMgr;

TreasureWnd* TreasureWnd::Instance() {
  if (instance) return instance.get();
  std::lock_guard<std::recursive_mutex> lock(instanceLock);
  eng::World& world = eng::World::Current();
  if (TreasureWnd* found = world.FindFirst<TreasureWnd>()) {
    instance = found;
  } else if (eng::SceneObject* original = eng::Resources::LoadTemplate(kTemplatePath)) {
    eng::SceneObject* copy = world.Instantiate(*original);
    // The copy's creation hook has made itself the instance when it became active; take it anyway.
    if (TreasureWnd* made = copy ? copy->GetComponent<TreasureWnd>() : nullptr) instance = made;
  } else {
    eng::Log::Info(kTemplatePath);
  }
  if (instance) world.KeepAcrossLoads(instance->object());
  return instance.get();
}

void TreasureWnd::ResetForTests() {
  instance = eng::Ref<TreasureWnd>();
  lastTreasureTime = -300.0f;
}

void TreasureWnd::Created() {
  if (!instance) {
    instance = this;
    eng::World::Current().KeepAcrossLoads(object());
    return;
  }
  // The held reference makes Instance() return at once, without a search or another copy.
  if (TreasureWnd* first = Instance(); first && first != this) first->OpenTreasure();
  // The copy would stay on screen as a canvas with a dead button: take it off as well.
  object()->SetActive(false);
  eng::World::Current().Destroy(this);
}

void TreasureWnd::Destroyed() {
  if (open) open->onClick.Unsubscribe(this, &TreasureWnd::OnOpenClick);
  if (closeButton) closeButton->onClick.Unsubscribe(this, &TreasureWnd::OnCloseClick);
}

float TreasureWnd::FillWidth() const {
  const eng::UiRect* rect = hander ? hander->GetComponent<eng::UiRect>() : nullptr;
  return rect ? rect->sizeDelta.x : 0.0f;
}

void TreasureWnd::SetFillWidth(float w) {
  if (eng::UiRect* rect = hander ? hander->GetComponent<eng::UiRect>() : nullptr) rect->sizeDelta.x = w;
}

// Switches both objects, because a refusal hides both: showing just one could leave the chest
// invisible.
void TreasureWnd::SetShown(bool shown) {
  if (treasureGO) treasureGO->SetActive(shown);
  object()->SetActive(shown);
}

void TreasureWnd::FirstFrame() {
  if (!treasureGO) treasureGO = object()->Find("Treasure");
  if (!treasureGO) {
    eng::Log::Info("没有宝箱");
    return;
  }
  // A broken template: stop like a missing chest instead of failing on the missing part.
  for (auto [missing, name] : {std::pair{!slider, "slider"}, std::pair{!hander, "hander"}, std::pair{!open, "open"}}) {
    if (missing) {
      eng::Log::Error(std::string("TreasureWnd: 缺少 ") + name);
      return;
    }
  }
  // Opened without the rules (the pause window asked them already, which may have used up their
  // permission): asking again now would hide the chest at once.
  if (!openedNoLimit_) OpenTreasure();
  openedNoLimit_ = false;
  const eng::UiRect* sliderRect = slider->GetComponent<eng::UiRect>();
  // A slider 500 wide puts the full mark at 350: six to nine taps of 40 to 59, drain aside, and
  // then one more that finds it full.
  maxWidth = 0.7f * (sliderRect ? sliderRect->size().x : 0.0f);
  SetFillWidth(0.0f);
  open->onClick.Subscribe(this, &TreasureWnd::OnOpenClick);
  if (closeButton) closeButton->onClick.Subscribe(this, &TreasureWnd::OnCloseClick);
  // Set last, so an early return above leaves the drain in Frame() switched off.
  ready_ = true;
}

void TreasureWnd::Frame() {
  if (!ready_) return;
  const float w = FillWidth();
  if (w > 0.0f) SetFillWidth(w - 0.15f);
}

void TreasureWnd::OnOpenClick() {
  const float w = FillWidth();
  // A rewarded tap keeps this zero and empties the bar, so with a full mark above zero another tap
  // during the close delay starts filling again instead of requesting a second reward.
  float next = 0.0f;
  if (w >= maxWidth) {
    eng::Log::Info("激励视频");
    if (ADMgr* ads = ADMgr::Instance()) ads->RewardCurrency(CurrencyType::Coin);
    else eng::Log::Warning("TreasureWnd: 没有广告管理器");
    // Started with or without an ad manager, so the overlay closes either way.
    StartRoutine(CloseLater());
  } else {
    next = w + static_cast<float>(eng::Random::Current().Range(40, 60));
  }
  SetFillWidth(next);
}

void TreasureWnd::OnCloseClick() {
  SetFillWidth(0.0f);
  object()->SetActive(false);
}

eng::Routine TreasureWnd::CloseLater() {
  co_await eng::WaitSeconds{kCloseDelaySeconds};
  object()->SetActive(false);
}

void TreasureWnd::OpenTreasure() {
  ADMgr* ads = ADMgr::Instance();
  // A missing ad manager counts as a refusal.
  if (ads && ads->CanShowTreasure()) {
    SetFillWidth(0.0f);
    SetShown(true);
    return;
  }
  const float now = static_cast<float>(eng::GameTime());
  eng::Log::Info("没有宝箱" + economy::ShortestFloat(now) + economy::ShortestFloat(lastTreasureTime));
  // Starting from -300, a first refusal at 100 s hides the overlay and stores 100; one at 250 s
  // changes nothing, and one at 400 s hides it again.
  if (now >= lastTreasureTime + kRefusedHideSeconds) {
    lastTreasureTime = now;
    SetFillWidth(0.0f);
    SetShown(false);
  }
}

void TreasureWnd::OpenTreasureNoLimit() {
  if (!ready_) openedNoLimit_ = true;
  SetFillWidth(0.0f);
  SetShown(true);
}
