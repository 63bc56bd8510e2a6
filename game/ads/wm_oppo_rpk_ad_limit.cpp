/*
 * Holds back banner and Other native until a reply raises the class-wide level above 1. OnInit
 * takes the keys from record 0, builds the address from them and starts the request, which writes
 * into getGGType and GD.
 */
#include "game/ads/wm_oppo_rpk_ad_limit.hpp"

#include "game/ads/kx_ad_limit.hpp"
#include "game/ads/switch_reply.hpp"

namespace ORV::ADFrame {

void WMOppoRpkAdLimit::OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) {
  ADLimit::OnInit(_param, _selectedParam);
  const AdParam* record = _param ? _param->GetAdParam(0) : nullptr;
  // Without a record no request starts, so the level keeps its value.
  if (!record) return;
  HKT_PKG = record->HKT_PKG;
  Changle = record->Changle;
  WarnCityRuleWithoutLocation("WMOppoRpkAdLimit");
  SwitchRequestOptions options;
  options.switchServer = true;
  // The targets are static fields, so they outlive this object.
  StartRoutine(SwitchRequest(SwitchServerUrl(HKT_PKG, Changle), options, &getGGType, &GD));
}

bool WMOppoRpkAdLimit::CanShowBanner() { return SwitchLevelAllows(getGGType > 1, "Banner ", getGGType); }

bool WMOppoRpkAdLimit::CanShowOtherNative() { return SwitchLevelAllows(getGGType > 1, "OtherNative ", getGGType); }

bool WMOppoRpkAdLimit::CanShowTreasure() { return HasTreasure && NormalRulesAllow(); }

void WMOppoRpkAdLimit::ResetForTests() {
  ADLimit::ResetForTests();
  getGGType = 0;
  GD = 0;
  HKT_PKG.clear();
  Changle.clear();
}

}  // namespace ORV::ADFrame
