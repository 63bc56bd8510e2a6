#pragma once
// The upgrade screen shown before each flight. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class UpgradePlaneWnd : public UIWindowEntity {};
