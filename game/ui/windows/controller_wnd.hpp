#pragma once
// The flight joystick. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class ControllerWnd : public UIWindowEntity {};
