#include "game/content/content.hpp"

void RegisterUiTemplates() {}

void BuildMenuScene(eng::Scene&) {}
