#pragma once
// The normal rule set: banners, Other natives and the treasure are hidden before the limit date,
// in working time and in a blocked (or still unknown) city.
#include "game/ads/ad_limit.hpp"

namespace ORV::ADFrame {

class NomalADLimit : public ADLimit {
 public:
  // The base OnInit, then the location request when the city rule is on.
  void OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) override;
  // Not IsLimitTime, not IsWorkingTime, not IsLimitLocation, evaluated in that order with a short
  // cut, so the later queries' log lines are not written.
  bool CanShowBanner() override;
  bool CanShowOtherNative() override;
  // HasTreasure, then the same as CanShowBanner.
  bool CanShowTreasure() override;

  // No class-wide state of its own; resets the base's.
  static void ResetForTests() { ADLimit::ResetForTests(); }
};

}  // namespace ORV::ADFrame
