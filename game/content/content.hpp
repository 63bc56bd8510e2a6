#pragma once
// The authored content: the build list of scenes, the templates and the clips the game loads.
// One builder per authored scene, shared by the game, the tests and the benchmarks.
#include "engine/core/core.hpp"

// Registers the scenes (0 "Start", 1 "Menu", 2 "Game") and every template with the world and the
// resource library. Called once at start-up, by the game and by tests that run whole scenes.
void RegisterGameContent(eng::World& world);

// The scene builders.
void BuildStartScene(eng::Scene& scene);
void BuildMenuScene(eng::Scene& scene);
void BuildPlayScene(eng::Scene& scene);

// The window groups (roots that keep themselves across scene loads): the group object carries
// its canvas and group behaviour, and every window of the group is a child object named after its
// class ("MenuWnd", "DragPlaneWnd", ...). The menu scene builds the menu group (menu_scene.cpp),
// the play scene the in-game group (play_scene.cpp); a later copy of an already registered group
// removes itself.
eng::SceneObject* BuildMenuGroup();
eng::SceneObject* BuildInGameGroup();

// Templates by area: windows, dialogs and the loading window; the flight's templates (sources,
// wreck parts); the start-up pages.
void RegisterUiTemplates();
void RegisterPlayTemplates();
void RegisterStartTemplates();
