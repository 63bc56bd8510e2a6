#pragma once
// The game's scenarios; each value is also the build index of the scenario's scene.
#include <cstdint>

enum class ScenarioEnum : std::int32_t {
  Default = 0,  // start-up scene
  Menu = 1,     // menu scene
  Scene = 2,    // play scene
};
