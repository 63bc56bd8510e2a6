/*
 * Uses the fetched level for the treasure only. OnInit copies the keys of record 0 and starts a
 * request that fills the class-wide getGGType and GD, which CanShowTreasure reads on each call.
 */
#include "game/ads/wm_vivo_rpk_ad_limit.hpp"

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "game/ads/kx_ad_limit.hpp"
#include "game/ads/switch_reply.hpp"

namespace ORV::ADFrame {

void WMVivoRpkADLimit::OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) {
  ADLimit::OnInit(_param, _selectedParam);
  const AdParam* record = _param ? _param->GetAdParam(0) : nullptr;
  if (!record) return;
  HKT_PKG = record->HKT_PKG;
  Changle = record->Changle;
  WarnCityRuleWithoutLocation("WMVivoRpkADLimit");
  SwitchRequestOptions options;
  options.timeoutSeconds = paramServerTimeoutSeconds;
  StartRoutine(SwitchRequest(ParamServerUrl(HKT_PKG, Changle), options, &getGGType, &GD));
}

bool WMVivoRpkADLimit::CanShowBanner() { return NormalRulesAllow(); }

bool WMVivoRpkADLimit::CanShowOtherNative() { return NormalRulesAllow(); }

bool WMVivoRpkADLimit::CanShowTreasure() {
  bool allowed = getGGType > 1;
  const float now = static_cast<float>(eng::GameTime());
  // Asking has a side effect here: a yes at level 1 moves the window. A yes at 40 s refuses
  // further calls up to and including 340 s.
  if (getGGType == 1 && now > WMbaoxiangTime + kTreasureWindowSeconds) {
    WMbaoxiangTime = now;
    allowed = true;
  }
  eng::Log::Info("getGGType" + std::to_string(getGGType));
  if (!allowed) eng::Log::Info("ORV_AD_Frame Block +  Treasure " + std::to_string(getGGType));
  return allowed;
}

void WMVivoRpkADLimit::ResetForTests() {
  ADLimit::ResetForTests();
  getGGType = 0;
  GD = 0;
  HKT_PKG.clear();
  Changle.clear();
  paramServerTimeoutSeconds = kParamServerTimeoutSeconds;
  // One whole window before zero, so the first level 1 call passes once the clock is above 0.
  WMbaoxiangTime = -300.0f;
}

}  // namespace ORV::ADFrame
