#pragma once
// A privacy window with accept, decline and acknowledge buttons, reached as one shared instance:
// the active one in the loaded scenes, else a copy of the template "UI/Wnd/PrivacyWnd" kept across
// scene loads. Accepting or acknowledging stores 1 under "PrivacyWnd" and hides the window's own
// object, so the template keeps its panel (StartAllPanel) inside that object.
#include <mutex>
#include <string>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_param_script_object.hpp"

namespace ORV {

class PrivacyWnd : public eng::Behaviour {
 public:
  static constexpr const char* kTemplatePath = "UI/Wnd/PrivacyWnd";
  static constexpr const char* kConsentKey = "PrivacyWnd";

  eng::Ref<eng::SceneObject> StartAllPanel;
  eng::Ref<ADFrame::AdParamScriptObject> startAllData;  // loaded from "广告参数SO" when not set
  std::string YSCompany = ADFrame::StartAllData{}.YSCompany;
  eng::Ref<eng::Text> ysText;
  eng::Ref<eng::Button> ysok;
  eng::Ref<eng::Button> ysno;
  eng::Ref<eng::Button> ysknow;
  eng::Ref<eng::SceneObject> ageP;  // not used

  // The shared window; nullptr (the path logged) when there is none and no template to copy.
  static PrivacyWnd* Instance();
  void ShowPrivacy();

 protected:
  void Created() override;
  void FirstFrame() override;
  void Destroyed() override;

 private:
  void Accept();
  void Decline() {}

  inline static eng::Ref<PrivacyWnd> instance;
  // Guards only the creation; re-entrant for the main thread.
  inline static std::recursive_mutex instanceLock;
};

}  // namespace ORV
