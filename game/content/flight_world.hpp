#pragma once
// The play scene's looks: sky, light and fog, the grass with its grid, the distance markers every
// 50 m, scattered trees, rocks and clouds, the biplane's model, its spinning propeller and its blob
// shadow. Looks only: nothing here has a collider or a body, so the flight is the same with or
// without them (headless runs build them too, to keep one scene).
//
// Scenery is merged into one mesh per 100 m of the flight line (MeshBuilder), so the whole valley is
// a few dozen buffers uploaded once and a handful of draw calls, and the parts behind the camera or
// beyond the fog are skipped as a whole.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"
#include "engine/render/render.hpp"

namespace flight_content {

// The fog's far end, metres: cameras need not see further.
inline constexpr float kViewDistance = 420.0f;
// Scenery covers the flight line from here to there (metres of z), in chunks of kChunkLength.
inline constexpr float kSceneryStartZ = -100.0f;
inline constexpr float kSceneryEndZ = 2500.0f;
inline constexpr float kChunkLength = 100.0f;
inline constexpr float kMarkerSpacing = 50.0f;  // metres between distance markers
inline constexpr float kGridSpacing = 10.0f;    // metres between the grass's lines and rows

// Light, sky gradient and fog of the play scene.
void SetUpSky(eng::World& world);
// The grass (following the camera, its grid fixed to the world), markers, trees, rocks and clouds.
void BuildScenery();
// Gives the plane object (the root with the fuselage's renderer) the biplane's model: fuselage,
// cowling, upper wing and struts, wheels and a spinning propeller; and a blob shadow in the scene.
void DressBiplane(eng::SceneObject& plane);

// Height of the ground under a world point: the launch hill's top over the hill, else the valley.
float GroundHeightAt(float x, float z);

// A dark disc on the ground under its target, smaller and fainter the higher the target flies.
class BlobShadow : public eng::Behaviour {
 public:
  eng::Ref<eng::SceneObject> target;
  float size = 2.6f;  // metres across with the target on the ground

  void LateFrame() override;
};

// Turns its object about its own forward axis, faster while the plane flies.
class Propeller : public eng::Behaviour {
 public:
  float degreesPerSecond = 1440.0f;

  void Frame() override;
};

// Keeps its object under the main camera in x and z (the grass has no edge to fly off).
class FollowCameraGround : public eng::Behaviour {
 public:
  void LateFrame() override;
};

}  // namespace flight_content
