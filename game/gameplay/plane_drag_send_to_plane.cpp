/*
 * Passes touches on to the plane and turns a collision in flight into a published crash followed
 * by the delayed result window.
 */
#include "game/gameplay/plane_drag_send_to_plane.hpp"

#include "game/gameplay/plane.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

void PlaneDragSendToPlane::FirstFrame() { plane = Plane::Instance(); }

void PlaneDragSendToPlane::HandlePointerDown(const eng::PointerEvent& event) {
  if (plane) plane->OnPointerDown(event);
}

void PlaneDragSendToPlane::HandlePointerUp(const eng::PointerEvent& event) {
  if (plane) plane->OnPointerUp(event);
}

void PlaneDragSendToPlane::CollisionStarted(const eng::Collision&) { Crash(); }

void PlaneDragSendToPlane::Crash() {
  if (!plane) return;
  if (plane->CurrentStateType() == PlaneStateType::Flying) plane->SetCurrentStateType(PlaneStateType::Crashed);
  // The phase is read again because the line above may just have changed it; a collision in any
  // earlier phase does nothing.
  if (plane && plane->CurrentStateType() == PlaneStateType::Crashed) StartRoutine(Fail());
}

eng::Routine PlaneDragSendToPlane::Fail() {
  // The flag is set before the wait, so further collisions during those 2 s end here instead of
  // opening a second result window.
  if (hasFailed) co_return;
  hasFailed = true;
  co_await eng::WaitSeconds{kResultDelaySeconds};
  UIMgr::CloseWnd<FlyWnd>();
  UIMgr::OpenWnd<ResultWnd>();
}
