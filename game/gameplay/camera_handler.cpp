/*
 * Listens for the plane's state changes and leaves at most one state camera active after each.
 */
#include "game/gameplay/camera_handler.hpp"

#include "game/gameplay/plane.hpp"

void CameraHandler::FirstFrame() {
  if (Plane* plane = Plane::Instance()) {
    plane->OnStateChanged.Add(Callback<PlaneStateType>::Bind<&CameraHandler::UpdateCamera>(this));
    subscribed = plane;
  }
  // Shows cameras[0], if there is one, until the next notification.
  UpdateCamera(PlaneStateType::None);
}

void CameraHandler::Destroyed() {
  // Removes the handler from the plane it was added to, whatever Instance() returns by then.
  if (subscribed)
    subscribed->OnStateChanged.Remove(Callback<PlaneStateType>::Bind<&CameraHandler::UpdateCamera>(this));
}

void CameraHandler::UpdateCamera(PlaneStateType t) {
  // Everything goes dark first, so a state without a camera leaves none active.
  for (const auto& camera : cameras)
    if (camera) camera->SetActive(false);
  const int index = static_cast<int>(t);
  if (index >= 0 && index < static_cast<int>(cameras.size()) && cameras[static_cast<std::size_t>(index)])
    cameras[static_cast<std::size_t>(index)]->SetActive(true);
}

void CameraHandler::SetUpgradeCameraActive(bool active) {
  if (upgradeCamera) upgradeCamera->SetActive(active);
}
