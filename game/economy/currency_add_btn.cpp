/*
 * Turns a button click into a confirmation dialog whose confirm action asks the ad manager to
 * reward the chosen currency.
 */
#include "game/economy/currency_add_btn.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/ui/hud_mgr.hpp"

using ORV::ADFrame::ADMgr;

void CurrencyAddBtn::FirstFrame() {
  button = GetComponent<eng::Button>();
  if (button) button->onClick.Subscribe(this, &CurrencyAddBtn::OnClick);
}

void CurrencyAddBtn::Destroyed() {
  if (button) button->onClick.Unsubscribe(this, &CurrencyAddBtn::OnClick);
}

void CurrencyAddBtn::OnClick() {
  HUDMessage message;
  message.Title = "观看视频";
  switch (type) {
    case CurrencyType::Coin: message.Content = "是否观看视频?\n 获得1000金币"; break;
    case CurrencyType::Power: message.Content = "是否观看视频?\n 获得1体力"; break;
    case CurrencyType::Diamond: message.Content = "是否观看视频?\n 获得100钻石"; break;
    default:
      // An unknown type stops here, before any dialog is shown.
      eng::Log::Error("CurrencyAddBtn: 未知的货币类型 " + std::to_string(static_cast<std::int32_t>(type)));
      return;
  }
  message.BtnShow = true;
  // The closure holds a copy of the type instead of `this`, so confirming does not depend on the
  // button still existing or on `type` staying unchanged.
  const CurrencyType t = type;
  message.ConfirmAction = [t] {
    if (ADMgr* ads = ADMgr::Instance()) ads->RewardCurrency(t);
    else eng::Log::Warning("CurrencyAddBtn: 没有广告管理器");
  };
  HUDMgr::ShowHUD(message);
}
