#pragma once
// The scenes of the build list by name. RegisterGameContent registers them in this order (build
// indices 0, 1, 2, which ScenarioEnum's values follow); everything else looks them up by name.
namespace scene_names {

inline constexpr const char* kStart = "Start";  // the start-up pages
inline constexpr const char* kMenu = "Menu";
inline constexpr const char* kPlay = "Game";  // the play scene

}  // namespace scene_names
