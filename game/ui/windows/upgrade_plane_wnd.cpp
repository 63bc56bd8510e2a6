/*
 * Connects the start button to the plane while the window is enabled. Enabled and Disabled must
 * stay a pair, or reactivating would subscribe the handler again.
 */
#include "game/ui/windows/upgrade_plane_wnd.hpp"

#include "engine/core/log.hpp"
#include "game/gameplay/plane.hpp"

void UpgradePlaneWnd::Enabled() {
  if (startFlyButton) startFlyButton->onClick.Subscribe(this, &UpgradePlaneWnd::StartFlyBtnOnClick);
}

void UpgradePlaneWnd::Disabled() {
  if (startFlyButton) startFlyButton->onClick.Unsubscribe(this, &UpgradePlaneWnd::StartFlyBtnOnClick);
}

void UpgradePlaneWnd::StartFlyBtnOnClick() {
  if (Plane* plane = Plane::Instance()) plane->StartGame();
  else eng::Log::Warning("UpgradePlaneWnd: Plane not found");
}
