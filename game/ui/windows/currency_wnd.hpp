#pragma once
// The currency labels. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class CurrencyWnd : public UIWindowEntity {};
