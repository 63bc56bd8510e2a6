#pragma once
// A small flight scene for the gameplay tests: a plane body with its relay, a slingshot manager,
// optionally the in-game window group, in a world without the authored play scene.
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/testing/fixture.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/gameplay/my_joystick.hpp"
#include "game/gameplay/plane.hpp"
#include "game/gameplay/plane_drag_send_to_plane.hpp"
#include "game/gameplay/slingshot_mgr.hpp"

namespace flight_test {

struct SceneOptions {
  float mass = 40.0f;
  int planeParts = 0;          // extra model parts, inactive until the level shows them
  bool windows = false;        // the in-game window group
  bool joystick = false;       // a joystick whose Axis the test sets
  bool ground = false;         // flat ground through the origin
  glm::vec3 gravity{0.0f};     // none unless asked: the tests measure the game's own forces
};

struct StateLog {
  std::vector<PlaneStateType> states;
  void On(PlaneStateType t) { states.push_back(t); }
};

class FlightTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AudioMgr::ResetPool();
  }

  void BuildFlightScene(const SceneOptions& o = {}) {
    BuildScene([&](eng::Scene&) {
      eng::Physics::SetGravity(o.gravity);
      eng::SceneObject* body = eng::SceneObject::Create("Plane");
      body->SetTag("Player");
      body->SetPosition(glm::vec3(0.0f, 2.0f, 11.0f));
      rb = body->AddComponent<eng::RigidBody>(o.mass);
      rb->SetConstraints(eng::RigidBodyConstraints::FreezeAll);
      body->AddComponent<eng::BoxCollider>(glm::vec3(0.6f, 0.6f, 2.4f));
      parts.clear();
      for (int i = 0; i < o.planeParts; ++i) {
        eng::SceneObject* part = eng::SceneObject::Create("Part" + std::to_string(i), body);
        part->SetActive(false);
        parts.push_back(part);
      }
      plane = body->AddComponent<Plane>();
      plane->RB = rb;
      plane->UpgradeClip = eng::AudioClip::Silent("Upgrade", 0.5f);
      plane->LaunchedClip = eng::AudioClip::Silent("Launch", 0.7f);
      plane->CrashClip = eng::AudioClip::Silent("Crash", 0.9f);
      for (auto* p : parts) plane->PlaneObjects.push_back(p);
      relay = body->AddComponent<PlaneDragSendToPlane>();
      slingshot = eng::SceneObject::Create("Slingshot")->AddComponent<SlingShotMgr>();
      if (o.joystick) {
        eng::SceneObject* canvas = eng::SceneObject::Create("Canvas");
        canvas->AddComponent<eng::UiRect>();
        canvas->AddComponent<eng::Canvas>();
        eng::SceneObject* s = eng::SceneObject::Create("Joystick", canvas);
        s->AddComponent<eng::UiRect>();
        stick = s->AddComponent<MyJoyStick>();
      }
      if (o.ground) eng::SceneObject::Create("Ground")->AddComponent<eng::PlaneCollider>();
      if (o.windows) BuildInGameGroup();
    });
  }

  // Plays the flight up to the launch: start-fly, finger down, finger up.
  void Launch() {
    plane->StartGame();
    plane->OnPointerDown({});
    plane->OnPointerUp({});
  }

  // Records the published states from the moment of the call.
  void Record() {
    plane->OnStateChanged.Add(Callback<PlaneStateType>::Bind<&StateLog::On>(&published));
  }

  Plane* plane = nullptr;
  eng::RigidBody* rb = nullptr;
  PlaneDragSendToPlane* relay = nullptr;
  SlingShotMgr* slingshot = nullptr;
  MyJoyStick* stick = nullptr;
  std::vector<eng::SceneObject*> parts;
  StateLog published;
};

}  // namespace flight_test
