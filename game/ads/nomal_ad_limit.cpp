#include "game/ads/nomal_ad_limit.hpp"

namespace ORV::ADFrame {

void NomalADLimit::OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) {
  ADLimit::OnInit(_param, _selectedParam);
  CheckLimitLocalition();
}

bool NomalADLimit::CanShowBanner() { return NormalRulesAllow(); }

bool NomalADLimit::CanShowOtherNative() { return NormalRulesAllow(); }

bool NomalADLimit::CanShowTreasure() { return HasTreasure && NormalRulesAllow(); }

}  // namespace ORV::ADFrame
