#include "game/content/content.hpp"

void RegisterPlayTemplates() {}

void BuildPlayScene(eng::Scene&) {}

void AddFlightWindowContent(eng::SceneObject&) {}
