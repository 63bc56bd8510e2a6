#include "game/content/content.hpp"

#include "game/core/scene_names.hpp"

void RegisterGameContent(eng::World& world) {
  RegisterUiTemplates();
  RegisterPlayTemplates();
  RegisterStartTemplates();
  // In this order: the start-up pages are scene 0, the agreement page and the scenario loader
  // reach the menu and the play scene by index.
  world.AddBuildScene(scene_names::kStart, BuildStartScene);
  world.AddBuildScene(scene_names::kMenu, BuildMenuScene);
  world.AddBuildScene(scene_names::kPlay, BuildPlayScene);
}
