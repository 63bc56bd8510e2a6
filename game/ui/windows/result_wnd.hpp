#pragma once
// The result of a flight, with its reward. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class ResultWnd : public UIWindowEntity {};
