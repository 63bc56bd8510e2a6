/*
 * Stretches the band between its two points each frame and, some time after a launch, swaps the
 * right point for the rest point. The next Frame then draws the band in its new place.
 */
#include "game/gameplay/slingshot.hpp"

#include <algorithm>

#ifndef GLM_ENABLE_EXPERIMENTAL
#define GLM_ENABLE_EXPERIMENTAL  // glm::rotation lives in the extensions
#endif
#include <glm/gtx/quaternion.hpp>

#include "game/gameplay/plane.hpp"

void Slingshot::FirstFrame() {
  if (Plane* plane = Plane::Instance()) {
    plane->OnStateChanged.Add(Callback<PlaneStateType>::Bind<&Slingshot::Break>(this));
    // Remembered so that Destroyed unsubscribes from this same plane without another lookup.
    subscribed = plane;
  }
}

void Slingshot::Destroyed() {
  if (subscribed) subscribed->OnStateChanged.Remove(Callback<PlaneStateType>::Bind<&Slingshot::Break>(this));
}

void Slingshot::Frame() {
  if (!leftPoint || !rightPoint) return;
  const glm::vec3 from = leftPoint->position();
  const glm::vec3 d = rightPoint->position() - from;
  const float distance = glm::length(d);
  const float length = std::max(distance, kMinLength);
  if (!rope) return;
  rope->SetPosition(from + d * 0.5f);
  // Ends that coincide have no direction: the band keeps its rotation.
  if (distance > 1e-6f) rope->SetRotation(glm::rotation(glm::vec3(0.0f, 1.0f, 0.0f), d / distance));
  // The shape is 2 units long, so half the length is the scale: ends 3 apart give 1.5, and ends
  // 0.2 apart are raised to 0.5 and give 0.25.
  rope->SetLocalScale(glm::vec3(0.5f, length * 0.5f, 0.5f));
}

void Slingshot::Break(PlaneStateType state) {
  if (state != PlaneStateType::Launched) return;
  Invoke("ChangePoint", kSnapDelaySeconds, [this] { ChangePoint(); });
}

// With an empty target, Frame returns early from then on and leaves the band as last drawn.
void Slingshot::ChangePoint() { rightPoint = target; }
