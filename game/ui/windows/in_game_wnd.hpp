#pragma once
// The always-on overlay of the play scenario. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class InGameWnd : public UIWindowEntity {};
