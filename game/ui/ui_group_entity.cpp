#include "game/ui/ui_group_entity.hpp"

#include "engine/core/world.hpp"
#include "engine/ui/rect.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/ui_window_entity.hpp"

void UIGroupEntity::Created() {
  if (!UIMgr::TryRegisterGroupThis(this)) {
    // Deactivated as well as destroyed: destruction waits for the end of the frame, and the
    // windows below must not open (and, say, request adverts) in the meantime.
    object()->SetActive(false);
    eng::World::Current().Destroy(object());
    return;
  }
  if (auto* canvas = GetComponent<eng::Canvas>()) {
    canvas->useOwnSortingOrder = true;
    canvas->sortingOrder = Priority() * 100;
  }
  eng::World::Current().KeepAcrossLoads(object());
}

void UIGroupEntity::Destroyed() {
  for (const auto& window : windowArr)
    if (window) UIMgr::UnRegisterWindow(window.get());
}

void UIGroupEntity::OnInit() {
  windowArr.clear();
  for (UIWindowEntity* window : object()->GetComponentsInChildren<UIWindowEntity>(true)) windowArr.emplace_back(window);
  // Index loop, copies of the references: the windows' hooks run inside.
  for (std::size_t i = 0; i < windowArr.size(); ++i) {
    const eng::Ref<UIWindowEntity> window = windowArr[i];
    if (!window) continue;
    UIMgr::TryRegisterWindow(window.get());
    window->SetCurrentGroup(this);
    window->SetVisible(false);
  }
  OnShow();
}

void UIGroupEntity::OnShow() {
  SetVisible(true);
  for (std::size_t i = 0; i < OpenWindowArr.size(); ++i) {
    const eng::Ref<UIWindowEntity> window = OpenWindowArr[i];
    if (window) window->SetVisible(true);
  }
}

void UIGroupEntity::OnHide() {
  SetVisible(false);
  for (std::size_t i = 0; i < windowArr.size(); ++i) {
    const eng::Ref<UIWindowEntity> window = windowArr[i];
    if (window) window->SetVisible(false);
  }
}

void UIGroupEntity::SetVisible(bool value) {
  visible = value;
  if (object()) object()->SetActive(value);
}
