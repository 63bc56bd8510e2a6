/*
 * Keeps the plane's level and published phase, and turns pointer presses and releases into
 * switches of the state machine. Entering a state calls back into SetCurrentStateType, which
 * stores the phase, tells the subscribers and swaps the windows. A crash runs the other way: the
 * phase is published first and then causes the switch. The plane and joystick lookups search the
 * world only while their cached reference is empty.
 */
#include "game/gameplay/plane.hpp"

#include <string>

#include "engine/settings/settings.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/gameplay/attached_state.hpp"
#include "game/gameplay/crashed_state.hpp"
#include "game/gameplay/draging_state.hpp"
#include "game/gameplay/launched_state.hpp"
#include "game/gameplay/my_joystick.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

std::string_view PlaneStateTypeName(PlaneStateType type) {
  switch (type) {
    case PlaneStateType::None: return "None";
    case PlaneStateType::Attached: return "Attached";
    case PlaneStateType::Dragging: return "Dragging";
    case PlaneStateType::Launched: return "Launched";
    case PlaneStateType::Flying: return "Flying";
    case PlaneStateType::Crashed: return "Crashed";
  }
  return "Unknown";
}

Plane::Plane(const Plane& other)
    : Entity(other),
      RB(other.RB),
      UpgradeClip(other.UpgradeClip),
      LaunchedClip(other.LaunchedClip),
      CrashClip(other.CrashClip),
      PlaneObjects(other.PlaneObjects),
      planeLevel(other.planeLevel),
      currentState(other.currentState) {}

Plane* Plane::Instance() {
  if (!instance) instance = eng::World::Current().FindFirst<Plane>();
  return instance.get();
}

MyJoyStick* Plane::MyJoyStick() {
  if (!myJoyStick) myJoyStick = eng::World::Current().FindFirst<::MyJoyStick>();
  return myJoyStick.get();
}

void Plane::Created() {
  if (!RB) RB = GetComponent<eng::RigidBody>();
  if (!RB) eng::Log::Error(object()->name() + ": Plane has no rigid body");
  OnInit();
  instance = this;
  planeLevel = eng::SettingsStore::Current().GetInt(kLevelKey, 1);
  UpgradePlane();
}

void Plane::SetPlaneLevel(int v) {
  planeLevel = v;
  eng::SettingsStore::Current().SetInt(kLevelKey, v);
  // Level 6 shows 6 / 5 = 1 part and level 11 shows 2. Other levels are only stored, so the plane
  // stays where it is.
  if (v % 5 == 1) UpgradePlane();
}

void Plane::SetCurrentStateType(PlaneStateType t) {
  if (t == currentState) return;
  // Stored before the event and the switch: PlaneState::OnEnter publishes the same value again,
  // and the check above must stop that second call.
  currentState = t;
  eng::Log::Info(PlaneStateTypeName(t));
  OnStateChanged.Invoke(t);
  if (t == PlaneStateType::Launched || t == PlaneStateType::Flying) {
    UIMgr::CloseWnd<DragPlaneWnd>();
    UIMgr::OpenWnd<FlyWnd>();
  } else if (t == PlaneStateType::Crashed) {
    curFSM().SwitchState<CrashedState>();
  }
}

void Plane::StartGame() { curFSM().SwitchState<AttachedState>(); }

void Plane::OnPointerDown(const eng::PointerEvent&) {
  if (currentState == PlaneStateType::Attached) curFSM().SwitchState<DragingState>();
}

void Plane::OnPointerUp(const eng::PointerEvent&) {
  if (currentState == PlaneStateType::Dragging) curFSM().SwitchState<LaunchedState>();
}

void Plane::UpgradePlane() {
  // All parts are hidden first, so a lower level also takes parts away.
  for (const auto& part : PlaneObjects)
    if (part) part->SetActive(false);
  // A level of zero or below gives 0, because a negative number cast to size_t would become a huge
  // count. The loop also stops at the end of the list.
  const std::size_t shown = planeLevel > 0 ? static_cast<std::size_t>(planeLevel / 5) : 0;
  for (std::size_t i = 0; i < shown && i < PlaneObjects.size(); ++i)
    if (PlaneObjects[i]) PlaneObjects[i]->SetActive(true);
  object()->SetPosition(glm::vec3(0.0f, 2.0f, 11.0f));
  // glm::quat takes w first, so this is the identity rotation.
  object()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  AudioMgr::Instance()->PlayClip(UpgradeClip, object()->position(), false);
}
