#pragma once
// Every window class of the game, so that any code can open and close them by class.
#include "game/ui/loading_wnd.hpp"
#include "game/ui/windows/controller_wnd.hpp"
#include "game/ui/windows/currency_wnd.hpp"
#include "game/ui/windows/drag_plane_wnd.hpp"
#include "game/ui/windows/fly_wnd.hpp"
#include "game/ui/windows/in_game_wnd.hpp"
#include "game/ui/windows/level_selected_wnd.hpp"
#include "game/ui/windows/menu_wnd.hpp"
#include "game/ui/windows/pause_wnd.hpp"
#include "game/ui/windows/result_wnd.hpp"
#include "game/ui/windows/upgrade_plane_wnd.hpp"
