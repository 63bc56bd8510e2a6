#pragma once
// The overlay during a flight. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class FlyWnd : public UIWindowEntity {};
