#include "game/core/action_mono_life.hpp"

void ActionMonoLife::Run(const std::optional<ActionList>& list) {
  if (!list) return;
  // A copy: an action may reconfigure the list it belongs to.
  const ActionList actions = *list;
  for (const auto& action : actions)
    if (action) action();
}

void ActionMonoLife::Created() { Run(CreatedAction); }
void ActionMonoLife::Enabled() { Run(EnabledAction); }
void ActionMonoLife::FirstFrame() { Run(FirstFrameAction); }
void ActionMonoLife::Disabled() { Run(DisabledAction); }
void ActionMonoLife::Destroyed() { Run(DestroyedAction); }
