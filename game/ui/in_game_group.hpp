#pragma once
// The window group of the play scenario. It draws above the menu group (priority 2, sorting order
// 200), and every showing resets the window set: the in-game and upgrade windows open, the pause,
// result, joystick and flight windows close.
#include <cstdint>

#include "game/ui/ui_group_entity.hpp"

class InGameGroup : public UIGroupEntity {
 public:
  std::int32_t Priority() const override { return 2; }
  void OnShow() override;
};
