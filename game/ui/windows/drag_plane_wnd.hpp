#pragma once
// The drag hint while the plane rests on the slingshot. Opened and closed by class through UIMgr.
#include "game/ui/ui_window_entity.hpp"

class DragPlaneWnd : public UIWindowEntity {};
