#include "game/content/content.hpp"

void RegisterGameContent(eng::World& world) {
  world.AddBuildScene("Start", [](eng::Scene&) { eng::SceneObject::Create("Entry"); });
  world.AddBuildScene("Menu", [](eng::Scene&) {});
  world.AddBuildScene("Game", [](eng::Scene&) {});
}
