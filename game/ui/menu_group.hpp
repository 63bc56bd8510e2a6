#pragma once
// The window group of the menu scenario: a plain group (priority 0).
#include "game/ui/ui_group_entity.hpp"

class MenuGroup : public UIGroupEntity {};
