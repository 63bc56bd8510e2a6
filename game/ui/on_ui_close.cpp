/*
 * Ends a hide: the base OnHideFinish deactivates the window's object, looked up afresh on each
 * entry.
 */
#include "game/ui/on_ui_close.hpp"

#include "engine/core/scene_object.hpp"
#include "game/ui/ui_window_entity.hpp"

void OnUIClose::StateEntered(eng::AnimMachine& machine) {
  baseWnd = machine.object() ? machine.object()->GetComponent<UIWindowEntity>() : nullptr;
  if (baseWnd) baseWnd->OnHideFinish();
}
