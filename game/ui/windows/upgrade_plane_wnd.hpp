#pragma once
// The upgrade screen before a flight: the upgrade buttons and the start-fly button, which is
// connected only while the window is active. Its activation does not run OnShow, so the open
// animation plays only when the window is opened through UIMgr::OpenWnd.
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/ui/ui_window_entity.hpp"

class UpgradePlaneWnd : public UIWindowEntity {
 public:
  eng::Ref<eng::Button> startFlyButton;

  // The plane rests on the slingshot (nothing without a plane, logged).
  void StartFlyBtnOnClick();

 protected:
  void Enabled() override;
  void Disabled() override;
};
