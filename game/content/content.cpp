#include "game/content/content.hpp"

void RegisterGameContent(eng::World& world) {
  RegisterUiTemplates();
  RegisterPlayTemplates();
  RegisterStartTemplates();
  world.AddBuildScene("Start", BuildStartScene);
  world.AddBuildScene("Menu", BuildMenuScene);
  world.AddBuildScene("Game", BuildPlayScene);
}
