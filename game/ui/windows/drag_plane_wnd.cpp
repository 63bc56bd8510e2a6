/*
 * Subscribes to the plane's state changes without acting on them, and on return swaps the windows
 * before resetting the plane's state.
 */
#include "game/ui/windows/drag_plane_wnd.hpp"

#include "engine/core/log.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows/upgrade_plane_wnd.hpp"

void DragPlaneWnd::OnInit() {
  UIWindowEntity::OnInit();
  // Instance() may give null; nothing is subscribed then, and ReturnBtnOnClick looks the plane up
  // again.
  if (!plane) plane = Plane::Instance();
  if (plane) plane->OnStateChanged.Subscribe(this, &DragPlaneWnd::OnPlaneStateChanged);
}

void DragPlaneWnd::OnPlaneStateChanged(PlaneStateType stateType) { (void)stateType; }

void DragPlaneWnd::ReturnBtnOnClick() {
  UIMgr::CloseWnd<DragPlaneWnd>();
  UIMgr::OpenWnd<UpgradePlaneWnd>();
  if (plane) {
    plane->SetCurrentStateType(PlaneStateType::None);
    return;
  }
  plane = Plane::Instance();
  // A play scene without a plane: nothing to put back.
  if (plane) plane->SetCurrentStateType(PlaneStateType::None);
  eng::Log::Info("Plane not found");
}
