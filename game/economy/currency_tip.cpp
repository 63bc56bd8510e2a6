// Spending with a shortage prompt: where the currency store meets the rewarded videos.
#include <string>

#include "engine/core/log.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/ui/hud_mgr.hpp"

using ORV::ADFrame::ADMgr;

// Returns true only when the amount was paid on the spot. Starting a video or showing the dialog
// still returns false, and the purchase is not resumed later, so the caller has to try again once
// the currency has arrived.
bool CurrencyMgr::TryConsumeResourceHasTip(CurrencyType _type, int _consumeNum, bool _hasTip) {
  const CurrencyInfo* info = FindCurrency(_type);
  if (!info) {
    eng::Log::Error("CurrencyMgr.TryConsumeResourceHasTip: 未知的货币类型 " +
                    std::to_string(static_cast<std::int32_t>(_type)));
    return false;
  }
  const std::string name(info->displayName);
  const std::int32_t held = GetCurrency(_type);
  // Holding exactly the price is enough: 116 held and 116 asked leaves 0.
  if (held >= _consumeNum) {
    // The change event runs inside this call, so its subscribers see the lower balance before the
    // caller has handed over what was bought.
    SetCurrency(_type, held - _consumeNum);
    return true;
  }
  if (!_hasTip) return false;
  // The remote-switch rule sets go straight to the coin video, whatever was short.
  if (ADMgr::ADLimitType == ORV::ADFrame::ADLimitType::WMVivo开关屏蔽 ||
      ADMgr::ADLimitType == ORV::ADFrame::ADLimitType::WMOppo开关屏蔽) {
    if (ADMgr* ads = ADMgr::Instance()) ads->RewardCurrency(CurrencyType::Coin);
    else eng::Log::Warning("CurrencyMgr.TryConsumeResourceHasTip: 没有广告管理器");
    return false;
  }
  HUDMessage message;
  message.Title = name + "不足";
  message.Content = "是否前往观看广告添加" + name + "?";
  message.BtnShow = true;
  message.ConfirmText = "观看广告";
  message.ConfirmAction = [_type] {
    if (ADMgr* ads = ADMgr::Instance()) ads->RewardCurrency(_type);
    else eng::Log::Warning("CurrencyMgr.TryConsumeResourceHasTip: 没有广告管理器");
  };
  HUDMgr::ShowHUD(message);
  return false;
}
