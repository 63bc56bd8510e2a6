#pragma once
// The flight's authored pieces shared by the play scene, the scripted player, the tests and the
// benchmarks: the names the play scene's objects go by, the physics settings of the play scene, a
// camera that follows the plane, and the hook that sends presses past the UI to the 3D colliders.
#include <glm/glm.hpp>

#include "engine/core/core.hpp"

namespace flight_content {

// Physics of the play scene: a light, floaty toy world. Low gravity keeps the 3 s of the launch
// (no engine, no lift) in the air, and the launch hill puts the valley floor 20 m below the
// slingshot, so a level-1 flight goes some 150 m.
inline constexpr glm::vec3 kGravity{0.0f, -3.0f, 0.0f};  // m/s²
inline constexpr float kPlaneMass = 40.0f;                // kg: launch 23.75 m/s; turns at 200 °/s launched, 40 °/s flying
inline constexpr float kPartMass = 0.5f;                  // kg, each extra model part
inline constexpr float kGroundHeight = -20.0f;            // m, the valley floor
inline constexpr float kHillTop = 0.5f;                   // m, the slingshot's hill
inline constexpr float kHillEdgeZ = 14.0f;                // m, where the hill drops to the valley

// The world's end (WorldBounds), metres: a plane in flight that leaves this box ends its flight as a
// crash does. Forward it ends 2 km out, where the scenery still reaches past the fog; up it ends
// 400 m above the valley floor, where the ground is lost in the fog; sideways it keeps the trees in
// view; behind, where the scenery begins; below, under the floor (a plane that went through it).
inline constexpr glm::vec3 kWorldMin{-250.0f, kGroundHeight - 10.0f, -100.0f};
inline constexpr glm::vec3 kWorldMax{250.0f, kGroundHeight + 400.0f, 2000.0f};

// Object names looked up by the scripted player and the tests.
inline constexpr const char* kPlaneName = "Plane";
inline constexpr const char* kJoystickName = "Joystick";
inline constexpr const char* kStartFlyButtonName = "StartFlyBtn";
inline constexpr const char* kDistanceLabelName = "DistanceCounterLabel";

// Sends a press that hits no UI element to the collider under it, along the main camera's ray.
void InstallWorldRaycaster(eng::World& world);

// Keeps its object at `offset` (world axes) from the target and looking at it; after the frame's
// motion, so the view never lags a frame behind the plane.
class FollowCamera : public eng::Behaviour {
 public:
  eng::Ref<eng::SceneObject> target;
  glm::vec3 offset{0.0f, 3.0f, -9.0f};

  void LateFrame() override;
};

}  // namespace flight_content
