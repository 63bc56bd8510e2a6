#pragma once
// The plane: the game's one entity. A flight is one pass through its state machine (attached,
// dragging, launched, flying, crashed); every change of the published state is raised through
// OnStateChanged, opens and closes the flight windows and, for a crash, switches the machine.
//
// The plane also owns the engine upgrade track, its level ("PlaneLevel" in the settings store):
// the level reveals one extra model part per 5 levels, lightens the plane in flight, selects its
// lift band and strengthens the launch.
//
// All flight behaviour runs in the states' per-frame updates, so flight forces are added once per
// rendered frame. Main thread only.
#include <string_view>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"
#include "engine/ui/pointer.hpp"
#include "game/core/callback.hpp"
#include "game/core/entity.hpp"
#include "game/gameplay/plane_state_type.hpp"

class MyJoyStick;

// "None", "Attached", ..., "Crashed"; "Unknown" for a value outside the enumeration.
std::string_view PlaneStateTypeName(PlaneStateType type);

class Plane : public Entity {
 public:
  static constexpr const char* kLevelKey = "PlaneLevel";

  Plane() = default;
  // A copy carries the settings, not the subscribers or the cached joystick.
  Plane(const Plane& other);

  // The plane's physics body (its own object's body when not set).
  eng::Ref<eng::RigidBody> RB;
  // Played at level-up, launch and crash.
  eng::AudioClipPtr UpgradeClip;
  eng::AudioClipPtr LaunchedClip;
  eng::AudioClipPtr CrashClip;
  // Extra model parts, revealed one per 5 levels.
  std::vector<eng::Ref<eng::SceneObject>> PlaneObjects;
  // Raised on every change of the published state, before any state switch it causes.
  Event<PlaneStateType> OnStateChanged;

  // The shared plane: the cached one, else the first active plane in the loaded scenes (cached);
  // null when there is none. Nothing is created.
  static Plane* Instance();
  // The flight joystick: the cached one, else the first active one in the loaded scenes (cached).
  ::MyJoyStick* MyJoyStick();

  int PlaneLevel() const { return planeLevel; }
  // Stores the level; levels 1, 6, 11, ... (v mod 5 = 1) put the plane back with its new parts.
  void SetPlaneLevel(int v);
  PlaneStateType CurrentStateType() const { return currentState; }
  // A new value is logged by name and raised; Launched and Flying close the drag window and open the
  // flight window; Crashed switches the machine to the crashed state.
  void SetCurrentStateType(PlaneStateType t);

  // Begins a flight: the plane rests on the slingshot.
  void StartGame();
  // From the plane's touch relay.
  void OnPointerDown(const eng::PointerEvent& event);
  void OnPointerUp(const eng::PointerEvent& event);
  // Shows the parts of the current level and puts the plane back on the slingshot at (0, 2, 11).
  void UpgradePlane();

 protected:
  // Replaces the entity's: the machine and its states first (they see level 1), then the stored level.
  void Created() override;

 private:
  inline static eng::Ref<Plane> instance;
  eng::Ref<::MyJoyStick> myJoyStick;
  int planeLevel = 1;
  PlaneStateType currentState = PlaneStateType::None;
};
