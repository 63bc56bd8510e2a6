/*
 * Ends a transition: the base OnEnterEmpty leaves the window's machine disabled until the next
 * opening or hiding.
 */
#include "game/ui/on_ui_empty.hpp"

#include "engine/core/scene_object.hpp"
#include "game/ui/ui_window_entity.hpp"

void OnUIEmpty::StateEntered(eng::AnimMachine& machine) {
  baseWnd = machine.object() ? machine.object()->GetComponent<UIWindowEntity>() : nullptr;
  if (baseWnd) baseWnd->OnEnterEmpty();
}
