/*
 * Throws the plane once on entry, then lets the joystick turn it each frame until the state timer
 * hands over to FlyingState.
 */
#include "game/gameplay/launched_state.hpp"

#include <cstdint>

#include "engine/core/world.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/core/fsm.hpp"
#include "game/gameplay/flying_state.hpp"
#include "game/gameplay/flight_turn.hpp"
#include "game/gameplay/my_joystick.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/slingshot_mgr.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

void LaunchedState::OnInit(FSM& fsm) {
  PlaneState::OnInit(fsm);
  const float mass = plane && plane->RB ? plane->RB->mass() : 0.0f;
  responseModifier = mass / 10.0f * responsiveness;
}

void LaunchedState::OnEnter() {
  PlaneState::OnEnter();
  if (!plane) return;
  if (eng::RigidBody* rb = plane->RB.get()) {
    // Replaces the whole constraint set, so a position freeze cannot hold the body against the
    // impulses below.
    rb->SetConstraints(eng::RigidBodyConstraints::FreezeRotation);
    // Wide arithmetic: a hand-edited store may hold levels near the integer limit.
    const std::int64_t levels = std::int64_t{SlingShotMgr::Instance()->Level()} + plane->PlaneLevel();
    // Levels 1 and 1 give 2 × 30 + 840 = 900. This part ignores the plane's heading; the next
    // impulse follows its nose.
    rb->AddForce(glm::vec3(0.0f, 0.0f, static_cast<float>(levels * 30 + 840)), eng::ForceMode::Impulse);
    rb->AddForce(plane->object()->forward() * 50.0f, eng::ForceMode::Impulse);
  }
  AudioMgr::Instance()->PlayClip(plane->LaunchedClip, plane->object()->position(), false);
  // Leaving this state does not close the window, so the joystick stays up through the change to
  // flying, whose own exit closes it.
  UIMgr::OpenWnd<ControllerWnd>();
}

void LaunchedState::OnUpdate() {
  if (!plane) return;
  // The comparison is strict: at exactly 3 seconds this state is still current.
  if (curFSM->CurStateTimer() > kFlyingAfterSeconds) curFSM->SwitchState<FlyingState>();
  // The rest of this frame's update still runs, whatever state is current now.
  const MyJoyStick* stick = plane->MyJoyStick();
  const glm::vec2 a = stick ? stick->Axis : glm::vec2(0.0f);
  const float m = responseModifier;
  const float dt = eng::DeltaTime();
  TurnPlane(*plane->object(), a, m, dt);
}
