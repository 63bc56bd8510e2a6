#include "game/ads/kx_ad_limit.hpp"

#include "engine/core/log.hpp"
#include "game/ads/switch_reply.hpp"

namespace ORV::ADFrame {

bool SwitchLevelAllows(bool allowed, const char* what, std::int32_t level) {
  if (!allowed) eng::Log::Info(std::string("ORV_AD_Frame Block + ") + what + std::to_string(level));
  return allowed;
}

void WarnCityRuleWithoutLocation(const char* ruleSet) {
  if (ADLimit::LimitLocationOpen)
    eng::Log::Warning(std::string(ruleSet) +
                      ": city rule on without location request; every decision that consults the city says no");
}

void KXADLimit::OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) {
  ADLimit::OnInit(_param, _selectedParam);
  const AdParam* record = _param ? _param->GetAdParam(0) : nullptr;
  if (!record) return;
  HKT_PKG = record->HKT_PKG;
  Changle = record->Changle;
  WarnCityRuleWithoutLocation("KXADLimit");
  SwitchRequestOptions options;
  options.timeoutSeconds = paramServerTimeoutSeconds;
  StartRoutine(SwitchRequest(ParamServerUrl(HKT_PKG, Changle), options, &getGGType, &GD));
}

bool KXADLimit::CanShowBanner() { return SwitchLevelAllows(getGGType > 1, "Banner ", getGGType); }

bool KXADLimit::CanShowOtherNative() { return SwitchLevelAllows(getGGType > 1, "OtherNative ", getGGType); }

bool KXADLimit::CanShowTreasure() { return SwitchLevelAllows(getGGType > 2, " Treasure ", getGGType); }

void KXADLimit::ResetForTests() {
  ADLimit::ResetForTests();
  getGGType = 1;
  GD = 0;
  HKT_PKG.clear();
  Changle.clear();
  paramServerTimeoutSeconds = kParamServerTimeoutSeconds;
}

}  // namespace ORV::ADFrame
