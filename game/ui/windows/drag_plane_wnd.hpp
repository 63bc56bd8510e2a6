#pragma once
// The drag hint while the plane rests on the slingshot; its return button goes back to the upgrade
// screen.
#include "engine/core/object.hpp"
#include "game/gameplay/plane_state_type.hpp"
#include "game/ui/ui_window_entity.hpp"

class Plane;

class DragPlaneWnd : public UIWindowEntity {
 public:
  eng::Ref<Plane> plane;  // taken from Plane::Instance() when not set

  // Each run adds one more subscription of OnPlaneStateChanged to the plane (harmless: it does
  // nothing, and a dead plane's event goes with it).
  void OnInit() override;
  void OnPlaneStateChanged(PlaneStateType stateType);
  // Closes this window, opens the upgrade window and puts the plane's state back to None.
  void ReturnBtnOnClick();
};
