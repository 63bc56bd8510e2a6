// Colliders: shape settings; the simulation objects live in the physics system.
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_state.hpp"

namespace eng {

// system_ and state_ are left out of the list, so they start null and the copy's destructor cannot
// release the original's simulation object.
Collider::Collider(const Collider& other)
    : Component(other), shape_(other.shape_), trigger_(other.trigger_), center_(other.center_) {}

Collider::~Collider() {
  if (state_) system_->state_->DestroyCollider(*this);
}

void Collider::Created() { system_ = &World::Current().GetSystem<PhysicsSystem>(); }
void Collider::Enabled() {
  if (system_) system_->state_->EnableCollider(*this);
}
void Collider::Disabled() {
  if (state_) system_->state_->DisableCollider(*this);
}
void Collider::Destroyed() {
  if (state_) system_->state_->DestroyCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  // Setting the same value again must not mark the structure dirty.
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
    Log::Error(physics_detail::Describe("collider", *this) + ": center must be finite");
    return;
  }
  center_ = center;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Without a state there is nothing to refresh; the setters have already stored the new value in
  // the component.
  if (!state_) return;
  state_->shapeDirty = true;
  system_->state_->structureDirty = true;
}

RigidBody* Collider::attachedRigidBody() const {
  // Once placed, the recorded owner answers directly, and a null owner means static. Before that,
  // the owner is looked up from the scene object.
  if (state_ && state_->placed) return state_->owner ? state_->owner->component : nullptr;
  if (!system_ || !object()) return nullptr;
  physics_detail::BodyState* b = system_->state_->FindOwner(object());
  return b ? b->component : nullptr;
}

namespace {
// NaN fails the comparisons with zero, but infinity passes them, hence the isfinite checks. A size
// of (1, 0, 2) is refused because of y.
bool ValidSize(const glm::vec3& s) {
  return s.x > 0.0f && s.y > 0.0f && s.z > 0.0f && std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z);
}
bool ValidRadius(float r) { return r > 0.0f && std::isfinite(r); }
}  // namespace

// Going through the setters applies their checks: a refused size leaves the default edge length of
// 1, a refused center leaves zero.
BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center) : Collider(ColliderShape::Box) {
  SetSize(size);
  SetCenter(center);
}

void BoxCollider::SetSize(const glm::vec3& size) {
  if (!ValidSize(size)) {
    Log::Error(physics_detail::Describe("BoxCollider", *this) + ": size must be above 0 on every axis");
    return;
  }
  size_ = size;
  ShapeChanged();
}

SphereCollider::SphereCollider(float radius, const glm::vec3& center) : Collider(ColliderShape::Sphere) {
  SetRadius(radius);
  SetCenter(center);
}

// A refused radius, such as 0 or NaN, keeps the previous one, which is 0.5 during construction.
void SphereCollider::SetRadius(float radius) {
  if (!ValidRadius(radius)) {
    Log::Error(physics_detail::Describe("SphereCollider", *this) + ": radius must be above 0");
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

}  // namespace eng
