/*
 * Turns a camera's fields and its object's position and rotation into view and projection
 * matrices, and converts points between world, viewport and screen. The projection and the
 * viewport conversions read the same sanitised lens, so what is drawn and what is picked agree.
 * The screen conversions wrap the viewport ones, scaling by the current world's pixel size.
 * Enabling adds the camera to that world's render system; disabling or destroying it removes it
 * through the stored link.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "engine/render/render_system.hpp"

namespace eng {
namespace {

constexpr float kDeg = 3.14159265358979323846f / 180.0f;

struct Lens {
  float tanHalf;  // tan(vertical field of view / 2)
  float aspect;
  float nearClip;
  float farClip;
};

Lens LensOf(const Camera& c) {
  // A NaN passes straight through std::clamp, so a non-finite angle becomes 60 first. The limit of
  // 179 keeps the tangent of the half angle finite and positive.
  const float fov = std::clamp(std::isfinite(c.fieldOfView) ? c.fieldOfView : 60.0f, 0.01f, 179.0f);
  const float nearClip = std::isfinite(c.nearClip) && c.nearClip > 1e-4f ? c.nearClip : 1e-4f;
  // Far is forced beyond near because the projection divides by their difference. With near 0.3
  // and far 0.2, far becomes 0.3 * 1.0001 + 0.001, about 0.301.
  const float farClip = std::isfinite(c.farClip) && c.farClip > nearClip * 1.0001f ? c.farClip : nearClip * 1.0001f + 1e-3f;
  return {std::tan(fov * kDeg * 0.5f), c.aspect(), nearClip, farClip};
}

// Keeps the perspective divide finite for points on the camera's plane.
float SafeDepth(float d) {
  constexpr float kMin = 1e-6f;
  if (std::fabs(d) >= kMin) return d;
  return d < 0.0f ? -kMin : kMin;
}

}  // namespace

Camera::~Camera() {
  if (link_.system) link_.system->Remove(this);
}

void Camera::Enabled() {
  World::Current().GetSystem<RenderSystem>().Add(this);
}

void Camera::Disabled() {
  // Goes through the link, not the current world, so the camera leaves the system it is registered
  // with even if another world is current by then.
  if (link_.system) link_.system->Remove(this);
}

Camera* Camera::Main() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  const RenderSystem* s = w->FindSystem<RenderSystem>();
  return s ? s->mainCamera() : nullptr;
}

int Camera::pixelWidth() const {
  const World* w = World::CurrentOrNull();
  return w ? w->screenWidth() : 0;
}

int Camera::pixelHeight() const {
  const World* w = World::CurrentOrNull();
  return w ? w->screenHeight() : 0;
}

float Camera::aspect() const {
  const int wdt = pixelWidth(), hgt = pixelHeight();
  return wdt > 0 && hgt > 0 ? static_cast<float>(wdt) / static_cast<float>(hgt) : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
  if (!object()) return glm::mat4(1.0f);
  // The conjugate of a unit quaternion is its inverse, so this undoes the object's pose:
  // translation first, then rotation.
  const glm::mat4 worldToCamera = glm::mat4_cast(glm::conjugate(object()->rotation())) *
                                  glm::translate(glm::mat4(1.0f), -object()->position());
  // The engine looks along +z; OpenGL's view space looks along -z.
  return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * worldToCamera;
}

glm::mat4 Camera::projectionMatrix() const {
  const Lens l = LensOf(*this);
  return glm::perspective(2.0f * std::atan(l.tanHalf), l.aspect, l.nearClip, l.farClip);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  if (!object()) return glm::vec3(0.0f);
  const Lens l = LensOf(*this);
  const glm::vec3 local = glm::conjugate(object()->rotation()) * (world - object()->position());
  const float d = SafeDepth(local.z);
  const float ndcX = local.x / (d * l.tanHalf * l.aspect);
  const float ndcY = local.y / (d * l.tanHalf);
  // z is the real depth, not the one SafeDepth adjusted, so its sign still tells front from
  // behind. For points behind the camera the negative divisor mirrors x and y.
  return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  if (!object()) return glm::vec3(0.0f);
  const Lens l = LensOf(*this);
  const float ndcX = viewport.x * 2.0f - 1.0f, ndcY = viewport.y * 2.0f - 1.0f;
  const glm::vec3 local(ndcX * l.tanHalf * l.aspect * viewport.z, ndcY * l.tanHalf * viewport.z, viewport.z);
  return object()->position() + object()->rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const int wdt = pixelWidth(), hgt = pixelHeight();
  // A screen without size maps to the viewport's centre instead of dividing by zero.
  return ViewportToWorldPoint({wdt > 0 ? screen.x / static_cast<float>(wdt) : 0.5f,
                               hgt > 0 ? screen.y / static_cast<float>(hgt) : 0.5f, screen.z});
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
  if (!object()) return {};
  const Lens l = LensOf(*this);
  const float ndcX = viewport.x * 2.0f - 1.0f, ndcY = viewport.y * 2.0f - 1.0f;
  const glm::vec3 local(ndcX * l.tanHalf * l.aspect, ndcY * l.tanHalf, 1.0f);  // depth 1
  const glm::vec3 dir = object()->rotation() * local;
  // dir has depth 1 until it is normalised, so dir * nearClip lands on the near plane; a unit
  // vector would fall short of it away from the centre.
  return {object()->position() + dir * l.nearClip, glm::normalize(dir)};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  const int wdt = pixelWidth(), hgt = pixelHeight();
  return ViewportPointToRay({wdt > 0 ? screen.x / static_cast<float>(wdt) : 0.5f,
                             hgt > 0 ? screen.y / static_cast<float>(hgt) : 0.5f});
}

}  // namespace eng
