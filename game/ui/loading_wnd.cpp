/*
 * Links the loading window's animation callbacks to ScenarioMgr's switching routine, which waits
 * for the open animation's flag before it loads.
 */
#include "game/ui/loading_wnd.hpp"

#include <string>

#include "game/ui/scenario_mgr.hpp"

void LoadingWnd::Refresh(float progress) {
  if (progress > 1.0f || !progressBar) return;
  // Truncates, so 0.5 gives 50 and 0.979 gives 97; from 0.98 it jumps to 100.
  const int percent = progress >= 0.98f ? 100 : static_cast<int>(progress * 100.0f);
  progressBar->text = std::to_string(percent) + "%";
}

void LoadingWnd::OnOpenFinish() { ScenarioMgr::Instance()->StartLoadTargetScene = true; }

void LoadingWnd::OnHideFinish() {
  SetVisible(false);
  ScenarioMgr::Instance()->StartUnLoadLoadingScene = true;
}

void LoadingWnd::FirstFrame() {
  if (progressBar) progressBar->text = "0%";
}
