#pragma once
// One camera object per plane state, switched by the plane's state notification, and the camera
// object shown during the slingshot's upgrade sequence.
#include <vector>

#include "engine/core/core.hpp"
#include "game/gameplay/plane_state_type.hpp"

class Plane;

class CameraHandler : public eng::Behaviour {
 public:
  // Indexed by the value of PlaneStateType: 0 None, 1 Attached, ..., 5 Crashed.
  std::vector<eng::Ref<eng::SceneObject>> cameras;
  eng::Ref<eng::SceneObject> upgradeCamera;

  // Deactivates every camera, then activates cameras[t] when the list is long enough.
  void UpdateCamera(PlaneStateType t);
  void SetUpgradeCameraActive(bool active);

  void FirstFrame() override;

 protected:
  void Destroyed() override;

 private:
  eng::Ref<Plane> subscribed;
};
