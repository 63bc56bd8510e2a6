#pragma once
// The display-rule component the ad manager asks before a banner, a native advert of type Other or
// the treasure chest. This base answers false to all three; the rule sets derive from it.
#include "engine/core/component.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/selected_dates_script_object.hpp"

namespace ORV::ADFrame {

class ADLimit : public eng::Behaviour {
 public:
  virtual bool CanShowBanner() { return canShowBanner; }
  virtual bool CanShowOtherNative() { return canShowOtherNative; }
  virtual bool CanShowTreasure() { return canShowTreasure; }
  virtual void OnInit(const AdParamScriptObject* _param, const SelectedDatesScriptObject* _selectedParam) {
    (void)_param;
    (void)_selectedParam;
  }

  bool canShowBanner = false;
  bool canShowOtherNative = false;
  bool canShowTreasure = false;
};

}  // namespace ORV::ADFrame
