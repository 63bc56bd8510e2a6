#include "game/content/content.hpp"

void RegisterUiTemplates() {}

void BuildMenuScene(eng::Scene&) {}

eng::SceneObject* BuildMenuGroup() { return eng::SceneObject::Create("MenuGroup"); }

eng::SceneObject* BuildInGameGroup() {
  eng::SceneObject* group = eng::SceneObject::Create("InGameGroup");
  AddFlightWindowContent(*group);
  return group;
}
