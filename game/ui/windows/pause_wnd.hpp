#pragma once
// The pause screen, over the flight; it does not stop the game. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class PauseWnd : public UIWindowEntity {};
