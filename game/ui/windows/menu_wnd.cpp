/*
 * Ties the start button's click to a scenario switch without callbacks, subscribing at creation
 * and unsubscribing at destruction.
 */
#include "game/ui/windows/menu_wnd.hpp"

#include "game/ui/scenario_mgr.hpp"

void MenuWnd::Created() {
  if (StartBtn) StartBtn->onClick.Subscribe(this, &MenuWnd::StartBtnOnClick);
}

void MenuWnd::Destroyed() {
  if (StartBtn) StartBtn->onClick.Unsubscribe(this, &MenuWnd::StartBtnOnClick);
}

void MenuWnd::StartBtnOnClick() { ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr); }
