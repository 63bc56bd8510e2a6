/*
 * Connects the pause buttons on the first frame and disconnects them at destruction; a button left
 * unset is skipped. Each click handler closes this window first. Returning to the menu and
 * restarting then hand over to ScenarioMgr, whose routine carries on over later frames, while
 * continuing changes no scene.
 */
#include "game/ui/windows/pause_wnd.hpp"

#include "game/ads/ad_limit.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/screens/treasure_wnd.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/ui_mgr.hpp"

using ORV::ADFrame::ADLimit;
using ORV::ADFrame::ADMgr;

void PauseWnd::FirstFrame() {
  if (returnToMainMenuButton) returnToMainMenuButton->onClick.Subscribe(this, &PauseWnd::ReturnToMainMenu);
  if (restartGameButton) restartGameButton->onClick.Subscribe(this, &PauseWnd::RestartGame);
  if (continueGameButton) continueGameButton->onClick.Subscribe(this, &PauseWnd::ContinueGame);
}

void PauseWnd::Destroyed() {
  if (returnToMainMenuButton) returnToMainMenuButton->onClick.Unsubscribe(this, &PauseWnd::ReturnToMainMenu);
  if (restartGameButton) restartGameButton->onClick.Unsubscribe(this, &PauseWnd::RestartGame);
  if (continueGameButton) continueGameButton->onClick.Unsubscribe(this, &PauseWnd::ContinueGame);
}

void PauseWnd::OnShow() {
  SetVisible(true);
  OnOpenAnimation();
  if (ADMgr* ads = ADMgr::Instance()) ads->ShowNative(ORV::ADFrame::NativeType::Other, false);
}

void PauseWnd::ReturnToMainMenu() {
  UIMgr::CloseWnd<PauseWnd>();
  ADMgr* ads = ADMgr::Instance();
  // All four tests must pass for the treasure window to open, and testing ads first guards the
  // CanShowTreasure call. The switch to the menu is requested either way.
  if (!ADLimit::IsLimitLocation() && ads && ads->CanShowTreasure() &&
      ADMgr::ADLimitType == ORV::ADFrame::ADLimitType::WMVivo开关屏蔽) {
    if (TreasureWnd* treasure = TreasureWnd::Instance()) treasure->OpenTreasureNoLimit();
  }
  ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Menu, nullptr, nullptr);
}

void PauseWnd::RestartGame() {
  UIMgr::CloseWnd<PauseWnd>();
  // Resets the play windows at once, before the loading window has opened; LoadScenario opens the
  // same group again when the scene has loaded.
  UIMgr::OpenGroup<InGameGroup>();
  ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
}

// With an animation machine the window stays visible until its hide animation ends.
void PauseWnd::ContinueGame() { UIMgr::CloseWnd<PauseWnd>(); }
