#pragma once
// A lighter advisory page: the registration texts and the age marker, and the privacy window
// (PrivacyWnd) when no consent is stored under "PrivacyWnd". Not placed in the game's scenes: it
// keeps consent under another key than the start page, and each clears the whole store when its
// own key is missing, so both together would clear everything at every start.
#include <string>

#include "engine/core/core.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/age.hpp"

namespace ORV {

class Advise : public eng::Behaviour {
 public:
  eng::Ref<ADFrame::AdParamScriptObject> startAllData;  // always loaded from "广告参数SO"
  std::string company = ADFrame::StartAllData{}.company;
  std::string accession = ADFrame::StartAllData{}.accession;
  ADFrame::Age age = ADFrame::Age::Age_12;
  eng::Ref<eng::SceneObject> age8;
  eng::Ref<eng::SceneObject> age12;
  eng::Ref<eng::SceneObject> age16;

 protected:
  void Created() override;
  void FirstFrame() override;
};

}  // namespace ORV
