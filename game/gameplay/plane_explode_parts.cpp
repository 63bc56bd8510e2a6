/*
 * Listens to the plane on its own object and, on Crashed, removes the joints before pushing the
 * bodies apart.
 */
#include "game/gameplay/plane_explode_parts.hpp"

#include "engine/physics/physics.hpp"
#include "game/gameplay/plane.hpp"

void PlaneExplodeParts::FirstFrame() {
  plane = GetComponent<Plane>();
  if (plane) plane->OnStateChanged.Add(Callback<PlaneStateType>::Bind<&PlaneExplodeParts::CheckFalling>(this));
}

void PlaneExplodeParts::Destroyed() {
  // Binds the same method and object as FirstFrame did, so the plane no longer calls this
  // component once it is gone.
  if (plane) plane->OnStateChanged.Remove(Callback<PlaneStateType>::Bind<&PlaneExplodeParts::CheckFalling>(this));
}

void PlaneExplodeParts::CheckFalling(PlaneStateType t) {
  if (t == PlaneStateType::Crashed) ExplodeParts();
}

void PlaneExplodeParts::ExplodeParts() {
  eng::World& world = eng::World::Current();
  for (eng::FixedJoint* joint : object()->GetComponentsInChildren<eng::FixedJoint>()) world.Destroy(joint);
  // Read once before the pushes, so every body is pushed from the same point.
  const glm::vec3 centre = object()->position();
  for (eng::RigidBody* body : object()->GetComponentsInChildren<eng::RigidBody>())
    body->AddExplosionForce(kExplosionForce, centre, kExplosionRadius, 0.0f, eng::ForceMode::Force);
}
