#include "game/ads/reward_ad_btn.hpp"

#include "game/ads/ad_mgr.hpp"

namespace ORV::ADFrame {

void RewardAdBtn::FirstFrame() {
  btn = GetComponent<eng::Button>();
  if (!btn) return;
  ADMgr* m = ADMgr::Instance();
  if (!m || !m->CanShowTreasure()) return;  // refused now: the button does nothing for its life
  btn->onClick.Subscribe(this, &RewardAdBtn::OnClick);
  connected_ = true;
}

void RewardAdBtn::Destroyed() {
  if (connected_ && btn) btn->onClick.Unsubscribe(this, &RewardAdBtn::OnClick);
}

void RewardAdBtn::OnClick() {
  if (ADMgr* m = ADMgr::Instance()) m->ShowReward({});
}

}  // namespace ORV::ADFrame
