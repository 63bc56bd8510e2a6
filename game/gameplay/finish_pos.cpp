/*
 * Turns the plane's first contact with the trigger into an advert and a prompt whose two buttons
 * switch the scene.
 */
#include "game/gameplay/finish_pos.hpp"

#include "game/ads/ad_mgr.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/hud_mgr.hpp"
#include "game/ui/scenario_mgr.hpp"

using ORV::ADFrame::ADMgr;

void FinishPos::TriggerEntered(eng::Collider& other) {
  eng::SceneObject* o = other.object();
  // The touching object itself must carry both the tag and the Plane component.
  if (reached_ || !o || !o->CompareTag("Player") || !o->GetComponent<Plane>()) return;
  // Set before anything is shown, so a further contact cannot raise a second prompt.
  reached_ = true;
  if (ADMgr* ads = ADMgr::Instance()) ads->ShowNative(ORV::ADFrame::NativeType::Result, false);
  HUDMessage message;
  message.Title = "到达终点";
  message.Content = "恭喜您,到达终点";
  message.BtnShow = true;
  message.ConfirmText = "重新开始";
  // Captures nothing, so it does not depend on this object still existing when the button is
  // pressed.
  message.ConfirmAction = [] { ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr); };
  message.CancelText = "返回主菜单";
  message.CancelAction = [] { ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Menu, nullptr, nullptr); };
  message.CloseBtnEnable = true;
  message.CloseEnable = true;
  HUDMgr::ShowHUD(message);
}
