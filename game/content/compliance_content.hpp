#pragma once
// The menu scene's store-required content: the account, privacy and more-games buttons in a strip
// at the foot of "MenuWnd", and the behaviour reporter, which this scene creates so that it starts
// only after the start page's consent.
#include "engine/core/scene_object.hpp"

// Called by the menu scene's builder with the menu group it built.
void AddComplianceContent(eng::SceneObject& menuGroup);
