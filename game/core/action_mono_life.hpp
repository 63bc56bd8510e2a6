#pragma once
// Relays the behaviour's own lifecycle to action lists configured on the scene object: creation,
// every enabling, the first frame, every disabling and destruction. A list that is absent (never
// configured) is skipped; an empty one runs nothing.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"

class ActionMonoLife : public eng::Behaviour {
 public:
  using ActionList = std::vector<std::function<void()>>;

  std::optional<ActionList> CreatedAction;
  std::optional<ActionList> EnabledAction;
  std::optional<ActionList> FirstFrameAction;
  std::optional<ActionList> DisabledAction;
  std::optional<ActionList> DestroyedAction;

  void FirstFrame() override;

 protected:
  void Created() override;
  void Enabled() override;
  void Disabled() override;
  void Destroyed() override;

 private:
  static void Run(const std::optional<ActionList>& list);
};
