#pragma once
// Remote-switch rule set "WMVivo开关屏蔽": banner and Other native follow the normal rules; the
// treasure needs a parameter-server level above 1, or at level 1 is permitted once per 300 s of
// game time. Every permission at level 1 starts the next wait, whether or not the chest is shown.
#include <cstdint>
#include <string>

#include "game/ads/ad_limit.hpp"
#include "game/ads/switch_reply.hpp"

namespace ORV::ADFrame {

class WMVivoRpkADLimit : public ADLimit {
 public:
  static constexpr float kTreasureWindowSeconds = 300.0f;

  // The base OnInit (no location request), the record's keys, then one parameter-server request
  // (time-out paramServerTimeoutSeconds).
  void OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) override;
  bool CanShowBanner() override;
  bool CanShowOtherNative() override;
  bool CanShowTreasure() override;

  inline static std::int32_t getGGType = 0;
  inline static std::int32_t GD = 0;
  inline static std::string HKT_PKG;
  inline static std::string Changle;
  // The parameter-server request's time-out (unit: s); tests shorten it.
  inline static int paramServerTimeoutSeconds = kParamServerTimeoutSeconds;
  // Game clock of the last treasure permission at level 1.
  inline static float WMbaoxiangTime = -300.0f;

  static void ResetForTests();
};

}  // namespace ORV::ADFrame
