/*
 * Lets screen points pick objects in the 3D world by a ray from the main camera, and keeps a
 * camera at a fixed offset from its target.
 */
#include "game/content/flight_content.hpp"

#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"

namespace flight_content {

void InstallWorldRaycaster(eng::World& world) {
  eng::UiEventSystem::Of(world).SetWorldRaycaster([](glm::vec2 screenPoint) -> eng::SceneObject* {
    const eng::Camera* camera = eng::Camera::Main();
    if (!camera) return nullptr;
    const eng::Ray ray = camera->ScreenPointToRay(screenPoint);
    eng::RaycastHit hit;
    // The camera is looked up on each call, so a scene change leaves no stale pointer. Nothing
    // beyond the far plane can be hit.
    if (!eng::Physics::Raycast(ray.origin, ray.direction, camera->farClip, hit)) return nullptr;
    return hit.object;
  });
}

// The move comes first because the viewing direction depends on the new position. The offset is
// not rotated with the target.
void FollowCamera::LateFrame() {
  if (!target) return;
  const glm::vec3 focus = target->position();
  object()->SetPosition(focus + offset);
  object()->LookAt(focus);
}

}  // namespace flight_content
