#pragma once
// Cameras: the view the 3D scene is drawn from, and conversions between world and screen.
//
// A camera looks along its object's forward axis (+z) with the object's up axis (+y) up, so a
// point to the camera's right (+x) appears on the right half of the screen. Screen points are in
// pixels of the world's screen size (World::screenWidth/screenHeight), origin at the bottom-left
// corner, y growing upward; their z is the depth: the distance in front of the camera along its
// forward axis (negative behind it). Viewport points are the same with x and y in 0..1.
//
// The main camera is the active-and-enabled camera with the highest `depth`; among equal depths the
// one enabled most recently wins, so showing an extra camera object (the slingshot's upgrade view)
// takes over without touching the others. Switching cameras is activating and deactivating their
// objects, or enabling and disabling the components.
#include <glm/glm.hpp>

#include "engine/core/component.hpp"

namespace eng {

class RenderSystem;

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

namespace detail {
// The render system a component is registered with; copies (instantiation) start unregistered.
struct RenderLink {
  RenderLink() = default;
  RenderLink(const RenderLink&) {}
  RenderLink& operator=(const RenderLink&) { return *this; }
  RenderSystem* system = nullptr;
};
}  // namespace detail

class Camera : public Behaviour {
 public:
  // Values out of range are clamped where they are used, never rejected.
  float fieldOfView = 60.0f;  // vertical, degrees, in (0, 180)
  float nearClip = 0.3f;      // world units, above 0
  float farClip = 1000.0f;    // world units, above nearClip
  float depth = 0.0f;         // higher wins the main camera
  glm::vec4 background{0.45f, 0.68f, 0.92f, 1.0f};  // clear colour, linear rgba 0..1

  Camera() = default;
  Camera(const Camera&) = default;
  ~Camera() override;

  // The main camera of the current world, or nullptr when no camera is active and enabled.
  static Camera* Main();

  int pixelWidth() const;
  int pixelHeight() const;
  // Width over height of the screen (1 for a degenerate screen).
  float aspect() const;

  // World to view space in OpenGL's convention (looking down -z, x right, y up): the engine's
  // forward axis is flipped, so the matrix has determinant -1. Scale of the camera's object is ignored.
  glm::mat4 viewMatrix() const;
  // View to clip space, depth -1..1 (OpenGL).
  glm::mat4 projectionMatrix() const;

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  // The inverse conversions: x, y on the screen (or viewport), z the depth in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // The ray through a screen (viewport) point, starting on the near plane, pointing away from the camera.
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  Ray ViewportPointToRay(const glm::vec2& viewport) const;

 protected:
  void Enabled() override;
  void Disabled() override;

 private:
  friend class RenderSystem;
  detail::RenderLink link_;
};

}  // namespace eng
