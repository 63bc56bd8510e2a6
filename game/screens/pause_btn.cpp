/*
 * Uses the button on its own object unless one is set, connects it on the first frame and opens
 * the pause window on a press.
 */
#include "game/screens/pause_btn.hpp"

#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

void PauseBtn::Created() {
  if (!button) button = GetComponent<eng::Button>();
}

void PauseBtn::FirstFrame() {
  if (button) button->onClick.Subscribe(this, &PauseBtn::OnClick);
}

void PauseBtn::Destroyed() {
  if (button) button->onClick.Unsubscribe(this, &PauseBtn::OnClick);
}

void PauseBtn::OnClick() { UIMgr::OpenWnd<PauseWnd>(); }
