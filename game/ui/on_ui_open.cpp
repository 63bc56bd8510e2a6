/*
 * Ends an opening: the base OnOpenFinish is empty, so this matters to windows overriding it, like
 * LoadingWnd.
 */
#include "game/ui/on_ui_open.hpp"

#include "engine/core/scene_object.hpp"
#include "game/ui/ui_window_entity.hpp"

void OnUIOpen::StateEntered(eng::AnimMachine& machine) {
  baseWnd = machine.object() ? machine.object()->GetComponent<UIWindowEntity>() : nullptr;
  if (baseWnd) baseWnd->OnOpenFinish();
}
