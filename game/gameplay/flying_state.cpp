/*
 * Fixes the push and turn rate once in OnInit, sets the mass on entry, then turns and pushes the
 * plane every frame. The static functions hold the flight formulas and depend only on their
 * arguments.
 */
#include "game/gameplay/flying_state.hpp"

#include <algorithm>

#include "engine/core/world.hpp"
#include "game/core/fsm.hpp"
#include "game/gameplay/flight_turn.hpp"
#include "game/gameplay/my_joystick.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

FlyingState::Terms FlyingState::LiftAndPitch(int planeLevel, glm::vec2 a, float m) {
  Terms t;
  if (planeLevel > 10) {
    // The floor of 1 keeps lift at 9.8 or more: a centred stick gives 0.5, raised to 1, while a.y
    // = 1 with m = 90 gives 1.5 × 9.8 = 14.7.
    t.lift = std::max((a.x * m) / 90.0f + (a.y * m) / 90.0f + 0.5f, 1.0f) * 9.8f;
    t.pitch = (a.y * m) / 10.0f;
  } else if (planeLevel >= 6) {
    t.lift = 9.0f;
    t.pitch = (a.y * m) / 5.0f;
  } else {
    t.lift = 9.8f;
    t.pitch = (a.y * m) / 5.0f;
  }
  return t;
}

float FlyingState::Push(float velocity, float flyTime) {
  // From 120 the push is used up after 2.4 seconds.
  return std::max(velocity - kPushDecayPerSecond * flyTime, 0.0f);
}

// Level 40 flies at 60 kg; from level 99 up the mass stays at 1, never zero or negative.
float FlyingState::FlightMass(int planeLevel) { return static_cast<float>(std::max(100 - planeLevel, 1)); }

void FlyingState::OnInit(FSM& fsm) {
  PlaneState::OnInit(fsm);
  // Read during the plane's creation, before its stored level: the initial level.
  const Plane* shared = Plane::Instance();
  // Falls back to the owning plane when no shared instance is available yet.
  if (!shared) shared = plane;
  const int level = shared ? shared->PlaneLevel() : 1;
  velocity = (static_cast<float>(level) + 5.0f) * 100.0f / 5.0f;
  flyTime = 0.0f;
  // Taken before OnEnter changes the mass, so the turn rate does not vary with the level.
  const float mass = plane && plane->RB ? plane->RB->mass() : 0.0f;
  responseModifier = mass / 10.0f * responsiveness;
}

void FlyingState::OnEnter() {
  PlaneState::OnEnter();
  UIMgr::OpenWnd<ControllerWnd>();
  if (plane && plane->RB) plane->RB->SetMass(FlightMass(plane->PlaneLevel()));
}

void FlyingState::OnUpdate() {
  if (!plane) return;
  const float dt = eng::DeltaTime();
  flyTime += dt;
  const MyJoyStick* stick = plane->MyJoyStick();
  const glm::vec2 a = stick ? stick->Axis : glm::vec2(0.0f);
  const float m = responseModifier;
  eng::SceneObject& body = *plane->object();
  // Turning comes first, so the force below follows the new heading; it also goes on after the
  // push has run out.
  TurnPlane(body, a, m, dt);
  const Terms terms = LiftAndPitch(plane->PlaneLevel(), a, m);
  const float s = Push(velocity, flyTime);
  if (s <= 0.0f || !plane->RB) return;  // coasting: only gravity acts
  // With s = 100, a centred stick and a level below 6, this is 50 forward and 980 up.
  const glm::vec3 force = body.forward() * s * (terms.pitch + 1.0f) * 0.5f + body.up() * s * terms.lift;
  plane->RB->AddForce(force, eng::ForceMode::Force);
}

void FlyingState::OnExit() { UIMgr::CloseWnd<ControllerWnd>(); }
