#pragma once
// The menu screen: the way into the play scenario. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class MenuWnd : public UIWindowEntity {};
