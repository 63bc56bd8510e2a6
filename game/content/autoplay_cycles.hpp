#pragma once
// Moved to game/autoplay/; the game's entry point still includes it here.
#include "game/autoplay/autoplay_cycles.hpp"
