#pragma once
// The authored content: the build list of scenes, the templates and the clips the game loads.
#include "engine/core/core.hpp"

// Registers the scenes (0 start, 1 menu, 2 play) and every template with the world and the
// resource library. Called once at start-up, by the game and by tests that run whole scenes.
void RegisterGameContent(eng::World& world);
