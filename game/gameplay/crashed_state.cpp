/*
 * Publishes the state through the base class, then stops the body and plays the sound.
 */
#include "game/gameplay/crashed_state.hpp"

#include "game/core/audio_mgr.hpp"
#include "game/gameplay/plane.hpp"

void CrashedState::OnEnter() {
  PlaneState::OnEnter();
  if (!plane) return;
  if (eng::RigidBody* rb = plane->RB.get()) {
    rb->SetVelocity(glm::vec3(0.0f));
    // Clears only the rotation bits; any position constraints stay.
    rb->SetConstraints(rb->constraints() & ~eng::RigidBodyConstraints::FreezeRotation);
  }
  AudioMgr::Instance()->PlayClip(plane->CrashClip, plane->object()->position(), false);
}
