#pragma once
// The authored content of the game cycle: the menu's screen, the upgrade, currency, pause and
// result windows' widgets, the treasure chest's template and the finish line. Object names that
// the scripted player and the tests look up are here.
#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/economy/upgrade_type.hpp"

namespace cycle_content {

inline constexpr const char* kMenuStartButtonName = "StartBtn";
inline constexpr const char* kRestartButtonName = "RestartBtn";
inline constexpr const char* kRewardDoubleButtonName = "RewardDoubleBtn";
inline constexpr const char* kPauseButtonName = "PauseBtn";
inline constexpr const char* kFinishLineName = "FinishLine";
inline constexpr const char* kFinishLabelName = "FinishLabel";
// Metres along +z from the world origin (the distance is measured from there): a level-1 flight
// goes some 145 m; the engine at level 4 with a few slingshot levels reaches it.
inline constexpr float kFinishDistance = 175.0f;
// The finish label's rectangle width (canvas units, 1080 wide): twice "距离终点: 1999.99米" at its size.
inline constexpr float kFinishLabelWidth = 840.0f;
// The treasure overlay draws above the window groups (0, 200) and the loading window's
// neighbours, below the prompt dialogs (1000).
inline constexpr int kTreasureSortingOrder = 300;

// "UpgradeBtn_Slingshot", "UpgradeBtn_Engine", "UpgradeBtn_Income".
const char* UpgradeButtonName(UpgradeType type);

// Builders, called by the scene builders. Each window's widgets come from one function, so other
// content (advert widgets, account buttons) adds its own beside them.
// The menu window's screen on its object (before the window behaviour is added); returns the start
// button.
eng::Button* AddMenuWindowContent(eng::SceneObject& menuWindow);
void AddCycleWindowContent(eng::SceneObject& inGameGroup);
void BuildTreasureTemplate(eng::SceneObject& root);
// The finish line across the flight path, with its trigger and its on-screen label.
void BuildFinishLine(eng::SceneObject& plane);

}  // namespace cycle_content
