#pragma once
// A running count of the path flown, on an object that moves with the plane: while the plane flies,
// every frame adds the way moved since the last frame, in full precision, and shows the whole
// metres of the total as "<n> 米" (a frame's step is well under a metre, so cutting each step to
// whole metres would count nothing). The start position is taken on the first frame, so the
// first counted frame adds the whole way from there, the drag and the launch included.
#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/plane_state_type.hpp"

class Plane;

class DistanceCounter : public eng::Behaviour {
 public:
  int distanceTraveled = 0;  // whole metres of exactDistance
  double exactDistance = 0.0;  // metres
  glm::vec3 lastPosition{0.0f};
  // Shown only while the plane flies.
  eng::Ref<eng::SceneObject> hiddenObject;
  eng::Ref<eng::Text> distanceText;

  // Flying shows the label and starts counting; every other state hides it and stops.
  void OnPlaneStateChanged(PlaneStateType t);

  void FirstFrame() override;

 protected:
  void Destroyed() override;

 private:
  eng::Routine Count();

  eng::Ref<Plane> subscribed;
  eng::RoutineHandle counting;
};
