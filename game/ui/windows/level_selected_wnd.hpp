#pragma once
// The level choice. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class LevelSelectedWnd : public UIWindowEntity {};
