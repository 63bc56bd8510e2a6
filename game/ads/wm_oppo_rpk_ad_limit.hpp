#pragma once
// Remote-switch rule set "WMOppo开关屏蔽": banner and Other native need a switch-server level above
// 1; the treasure follows the normal rules. The level starts at 0.
#include <cstdint>
#include <string>

#include "game/ads/ad_limit.hpp"

namespace ORV::ADFrame {

class WMOppoRpkAdLimit : public ADLimit {
 public:
  // The base OnInit (no location request), the record's keys, then one switch-server request (HTTPS,
  // 10 s time-out, nothing sent without network reachability).
  void OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) override;
  bool CanShowBanner() override;
  bool CanShowOtherNative() override;
  // HasTreasure, then the normal rules; the level is not consulted.
  bool CanShowTreasure() override;

  inline static std::int32_t getGGType = 0;
  inline static std::int32_t GD = 0;
  inline static std::string HKT_PKG;
  inline static std::string Changle;

  static void ResetForTests();
};

}  // namespace ORV::ADFrame
