#include "game/content/content.hpp"

void RegisterStartTemplates() {}

void BuildStartScene(eng::Scene&) { eng::SceneObject::Create("Entry"); }
