/*
 * Pays out a finished flight and leads back to the play scenario. Both buttons end in Claim:
 * restart calls it directly with the single reward, while the double button hands the ad manager a
 * callback that calls it later. The claimed_ flag and the showing_ number, both renewed in OnShow,
 * keep a stale callback from paying.
 */
#include "game/ui/windows/result_wnd.hpp"

#include "engine/core/log.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/economy/data_mgr.hpp"
#include "game/economy/flight_reward.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/ui_mgr.hpp"

using ORV::ADFrame::ADMgr;

void ResultWnd::FirstFrame() {
  if (restartGameButton) restartGameButton->onClick.Subscribe(this, &ResultWnd::RestartGame);
  if (rewardDoubleButton) rewardDoubleButton->onClick.Subscribe(this, &ResultWnd::RewardDouble);
}

void ResultWnd::Destroyed() {
  if (restartGameButton) restartGameButton->onClick.Unsubscribe(this, &ResultWnd::RestartGame);
  if (rewardDoubleButton) rewardDoubleButton->onClick.Unsubscribe(this, &ResultWnd::RewardDouble);
}

void ResultWnd::OnShow() {
  claimed_ = false;
  ++showing_;
  SetVisible(true);
  OnOpenAnimation();
  if (ADMgr* ads = ADMgr::Instance()) ads->ShowNative(ORV::ADFrame::NativeType::Result, false);
}

void ResultWnd::Claim(std::int32_t coins) {
  // Set before anything else, so a further click or a late callback finds the flight paid.
  claimed_ = true;
  CurrencyMgr::AddResource(CurrencyType::Coin, coins);
  ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
  UIMgr::CloseWnd<ResultWnd>();
}

void ResultWnd::RestartGame() {
  if (claimed_) return;  // this flight has been paid
  Claim(economy::FlightReward(DataMgr::Instance()->IncomeLevel(), DistanceMgr::Instance()->distance));
}

std::function<void()> ResultWnd::DoubleRewardAction() {
  // Worked out when the video is asked for, so the callback does not read a later level or
  // distance.
  const std::int32_t doubled =
      economy::DoubledFlightReward(DataMgr::Instance()->IncomeLevel(), DistanceMgr::Instance()->distance);
  // The distance manager lives and dies with the play scene: it names the flight.
  eng::Ref<DistanceMgr> scene(DistanceMgr::Instance());
  eng::Ref<ResultWnd> self(this);
  const std::uint64_t showing = showing_;
  return [self, scene, showing, doubled] {
    // Asked in showing 1 and answered in showing 2, the numbers differ and nothing is paid, even
    // though claimed_ is false again.
    if (!self || !scene || self->showing_ != showing || self->claimed_ || !self->Visible()) {
      eng::Log::Warning("ResultWnd: 迟到的双倍奖励, 这次飞行已经结算, 不再发放");
      return;
    }
    self->Claim(doubled);
  };
}

void ResultWnd::RewardDouble() {
  if (claimed_) return;
  if (ADMgr* ads = ADMgr::Instance()) ads->ShowReward(DoubleRewardAction());
  else eng::Log::Warning("ResultWnd: 没有广告管理器, 无法双倍奖励");
}
