/*
 * Activates the group's own object first, then opens and closes the play windows by class through
 * UIMgr.
 */
#include "game/ui/in_game_group.hpp"

#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

void InGameGroup::OnShow() {
  UIGroupEntity::OnShow();
  UIMgr::OpenWnd<InGameWnd>();
  UIMgr::OpenWnd<UpgradePlaneWnd>();
  UIMgr::CloseWnd<PauseWnd>();
  UIMgr::CloseWnd<ResultWnd>();
  UIMgr::CloseWnd<ControllerWnd>();
  UIMgr::CloseWnd<FlyWnd>();
}
