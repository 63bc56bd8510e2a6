/*
 * Stores the slingshot's level and, on every fifth step, starts a timed routine that hides the
 * upgrade window, changes the material under the upgrade camera and then restores both.
 */
#include "game/gameplay/slingshot_mgr.hpp"

#include "engine/settings/settings.hpp"
#include "game/gameplay/camera_handler.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

SlingShotMgr* SlingShotMgr::Instance() {
  if (instance) return instance.get();
  instance = eng::World::Current().FindFirst<SlingShotMgr>();
  if (!instance) instance = eng::SceneObject::Create("SlingShotMgr")->AddComponent<SlingShotMgr>();
  return instance.get();
}

void SlingShotMgr::Created() { level = eng::SettingsStore::Current().GetInt(kLevelKey, 1); }

void SlingShotMgr::SetLevel(int v) {
  if (v < 0) return;
  level = v;
  eng::SettingsStore::Current().SetInt(kLevelKey, v);
  if (level % 5 == 1) StartRoutine(UpgradeSequence());
}

eng::Routine SlingShotMgr::UpgradeSequence() {
  UIMgr::CloseWnd<UpgradePlaneWnd>();
  if (cameraHandler) cameraHandler->SetUpgradeCameraActive(true);
  co_await eng::WaitSeconds{kSequenceStepSeconds};
  // The level is read after the wait, so a change made meanwhile counts. Level 6 gives entry 1;
  // SetLevel refuses negative values, so the cast keeps the number.
  const std::size_t k = static_cast<std::size_t>(level / 5);
  // Past the last material the old look stays, but the sequence still runs on to reopen the
  // window.
  if (k < materialList.size()) {
    for (const auto& r : renderers)
      if (r) r->SetMaterial(materialList[k]);
  }
  co_await eng::WaitSeconds{kSequenceStepSeconds};
  UIMgr::OpenWnd<UpgradePlaneWnd>();
  if (cameraHandler) cameraHandler->SetUpgradeCameraActive(false);
}
