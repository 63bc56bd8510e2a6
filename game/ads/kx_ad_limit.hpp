#pragma once
// Remote-switch rule set "KX开关屏蔽": the level from the parameter server alone decides. Banner and
// Other native need a level above 1, the treasure above 2; until the answer the level is 1.
#include <cstdint>
#include <string>

#include "game/ads/ad_limit.hpp"
#include "game/ads/switch_reply.hpp"

namespace ORV::ADFrame {

class KXADLimit : public ADLimit {
 public:
  // The base OnInit (no location request), the record's keys, then one parameter-server request
  // (time-out paramServerTimeoutSeconds).
  void OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) override;
  bool CanShowBanner() override;
  bool CanShowOtherNative() override;
  bool CanShowTreasure() override;

  inline static std::int32_t getGGType = 1;
  inline static std::int32_t GD = 0;  // recorded and logged; no rule reads it
  inline static std::string HKT_PKG;
  inline static std::string Changle;
  // The parameter-server request's time-out (unit: s); tests shorten it.
  inline static int paramServerTimeoutSeconds = kParamServerTimeoutSeconds;

  // Its own class-wide fields and the base's.
  static void ResetForTests();
};

// Shared by the switch rule sets: "ORV_AD_Frame Block + Banner " / " + OtherNative " / " +  Treasure "
// followed by the level when `allowed` is false.
bool SwitchLevelAllows(bool allowed, const char* what, std::int32_t level);

// Warns once per OnInit when the city rule is on: these rule sets never ask for the location, so
// every decision that consults it answers no for the whole run.
void WarnCityRuleWithoutLocation(const char* ruleSet);

}  // namespace ORV::ADFrame
