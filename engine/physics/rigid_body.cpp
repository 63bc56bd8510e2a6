// RigidBody: settings, velocities and forces; the simulation object lives in the physics system.
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_state.hpp"

namespace eng {

using physics_detail::AngularMask;
using physics_detail::Describe;
using physics_detail::LinearMask;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {
// Setters and force methods test this before storing anything, because one NaN or infinity added
// to a velocity or a running sum would stay in it.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Shares the check in SetMass, so an unusable mass is logged and not stored.
RigidBody::RigidBody(float massKg) { SetMass(massKg); }

// Copies settings only. Velocities, pending forces, the move target and state_ are left out,
// because two bodies holding one state_ would each pass it to DestroyBody.
RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      kinematic_(other.kinematic_),
      canSleep_(other.canSleep_),
      constraints_(other.constraints_) {}

RigidBody::~RigidBody() {
  if (state_) system_->state_->DestroyBody(*this);
}

// Until this runs system_ is not set here, so the methods below test state_ or system_ first and
// otherwise change only their own members.
void RigidBody::Created() { system_ = &World::Current().GetSystem<PhysicsSystem>(); }
void RigidBody::Enabled() {
  if (system_) system_->state_->EnableBody(*this);
}
void RigidBody::Disabled() {
  if (state_) system_->state_->DisableBody(*this);
}
void RigidBody::Destroyed() {
  if (state_) system_->state_->DestroyBody(*this);
}

void RigidBody::SetMass(float kg) {
  // Written as a negated comparison so that NaN fails too; infinity needs the second test. The old
  // mass stays in force.
  if (!(kg > 0.0f) || !std::isfinite(kg)) {
    Log::Error(Describe("RigidBody", *this) + ": mass must be above 0, got " + std::to_string(kg));
    return;
  }
  mass_ = kg;
  if (state_) {
    system_->state_->UpdateMass(*state_);
    state_->body->activate();
    system_->state_->Wake(*state_);
  }
}

void RigidBody::SetDrag(float perSecond) {
  // Negative values and NaN both fail the comparison and become 0.
  drag_ = perSecond > 0.0f ? perSecond : 0.0f;
  if (state_) system_->state_->ConfigureBody(*state_);
}

void RigidBody::SetAngularDrag(float perSecond) {
  angularDrag_ = perSecond > 0.0f ? perSecond : 0.0f;
  if (state_) system_->state_->ConfigureBody(*state_);
}

void RigidBody::SetUseGravity(bool use) {
  // Setting the same value again must not wake a resting body.
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (state_) {
    system_->state_->ConfigureBody(*state_);
    // Bullet does not integrate a sleeping body, so without this a change of gravity would go
    // unnoticed until something else woke it.
    state_->body->activate();
    system_->state_->Wake(*state_);
  }
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  // Unlike drag or gravity, this switch takes the body through ReinsertBody instead of
  // ConfigureBody.
  if (state_) system_->state_->ReinsertBody(*state_);
}

void RigidBody::SetConstraints(RigidBodyConstraints constraints) {
  // Bits outside FreezeAll are dropped. With only X frozen, a velocity of (3, 4, 0) becomes (0, 4,
  // 0) below.
  constraints_ = constraints & RigidBodyConstraints::FreezeAll;
  const glm::vec3 lm = LinearMask(constraints_);
  const glm::vec3 am = AngularMask(constraints_);
  if (state_) {
    btRigidBody& body = *state_->body;
    body.setLinearFactor(ToBt(lm));
    body.setAngularFactor(ToBt(am));
    // A frozen axis stops at once.
    body.setLinearVelocity(body.getLinearVelocity() * ToBt(lm));
    body.setAngularVelocity(body.getAngularVelocity() * ToBt(am));
    body.activate();
    system_->state_->Wake(*state_);
  } else {
    // With no simulation object the stored velocities are masked instead, so a frozen axis keeps
    // no old motion.
    velocity_ *= lm;
    angularVelocity_ *= am;
  }
}

// While state_ exists the Bullet body holds the current velocity, and velocity_ is read only
// without it.
glm::vec3 RigidBody::velocity() const { return state_ ? ToGlm(state_->body->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(const glm::vec3& v) {
  if (!Finite(v)) {
    Log::Error(Describe("RigidBody", *this) + ": velocity must be finite");
    return;
  }
  // Bullet's velocity setter ignores the linear factor, so frozen axes have to be removed here.
  const glm::vec3 masked = v * LinearMask(constraints_);
  if (state_) {
    state_->body->setLinearVelocity(ToBt(masked));
    state_->body->activate();
    system_->state_->Wake(*state_);
  } else {
    velocity_ = masked;
  }
}

glm::vec3 RigidBody::angularVelocity() const {
  return state_ ? ToGlm(state_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
  if (!Finite(w)) {
    Log::Error(Describe("RigidBody", *this) + ": angular velocity must be finite");
    return;
  }
  const glm::vec3 masked = w * AngularMask(constraints_);
  if (state_) {
    state_->body->setAngularVelocity(ToBt(masked));
    state_->body->activate();
    system_->state_->Wake(*state_);
  } else {
    angularVelocity_ = masked;
  }
}

// The pose comes from the scene object, not from the Bullet body; a component without an object
// reports the origin and no rotation.
glm::vec3 RigidBody::position() const { return object() ? object()->position() : glm::vec3(0.0f); }

glm::quat RigidBody::rotation() const { return object() ? object()->rotation() : glm::quat(1, 0, 0, 0); }

// Force and Acceleration add to sums that wait for the step, while Impulse and VelocityChange
// alter the velocity at once. A kinematic body ignores all four.
void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (kinematic_) return;
  if (!Finite(force)) {
    Log::Error(Describe("RigidBody", *this) + ": force must be finite");
    return;
  }
  switch (mode) {
    // Adding nothing leaves nothing for the step to apply.
    case ForceMode::Force:
      if (force == glm::vec3(0.0f)) return;
      force_ += force;
      forcesPending_ = true;
      if (state_) system_->state_->Wake(*state_);
      return;
    case ForceMode::Acceleration:
      if (force == glm::vec3(0.0f)) return;
      acceleration_ += force;
      forcesPending_ = true;
      if (state_) system_->state_->Wake(*state_);
      return;
    case ForceMode::Impulse:
      if (state_) {
        state_->body->applyCentralImpulse(ToBt(force));  // scaled by the free axes
        state_->body->activate();
        system_->state_->Wake(*state_);
      } else {
        // Matches what Bullet does for a live body: an impulse of 10 on a mass of 2 adds 5 to the
        // velocity, whereas VelocityChange adds the full 10.
        velocity_ += force / mass_ * LinearMask(constraints_);
      }
      return;
    case ForceMode::VelocityChange:
      if (state_) {
        btRigidBody& body = *state_->body;
        // Setting a velocity bypasses the factor that applyCentralImpulse applies, so it is
        // multiplied in by hand.
        body.setLinearVelocity(body.getLinearVelocity() + ToBt(force) * body.getLinearFactor());
        body.activate();
        system_->state_->Wake(*state_);
      } else {
        velocity_ += force * LinearMask(constraints_);
      }
      return;
  }
}

void RigidBody::AddRelativeForce(const glm::vec3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

// The lever arm runs from position() to the point. A force of (0, 10, 0) applied 2 units along X
// gives a torque of (0, 0, 20), in the same mode as the force.
void RigidBody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
  AddForce(force, mode);
  AddTorque(glm::cross(point - position(), force), mode);
}

void RigidBody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (kinematic_) return;
  if (!Finite(torque)) {
    Log::Error(Describe("RigidBody", *this) + ": torque must be finite");
    return;
  }
  switch (mode) {
    case ForceMode::Force:
      if (torque == glm::vec3(0.0f)) return;
      torque_ += torque;
      forcesPending_ = true;
      if (state_) system_->state_->Wake(*state_);
      return;
    case ForceMode::Acceleration:
      if (torque == glm::vec3(0.0f)) return;
      angularAcceleration_ += torque;
      forcesPending_ = true;
      if (state_) system_->state_->Wake(*state_);
      return;
    case ForceMode::Impulse:
      if (state_) {
        // Must come before the impulse, which Bullet turns into spin through the current inertia.
        system_->state_->Settle();  // the inertia of colliders added since the last step
        state_->body->applyTorqueImpulse(ToBt(torque));
        state_->body->activate();
        system_->state_->Wake(*state_);
      } else {
        // Kept apart from angularVelocity_, since turning it into a velocity needs an inertia that
        // is not available without a body.
        angularImpulse_ += torque;
      }
      return;
    case ForceMode::VelocityChange:
      if (state_) {
        btRigidBody& body = *state_->body;
        body.setAngularVelocity(body.getAngularVelocity() + ToBt(torque) * body.getAngularFactor());
        body.activate();
        system_->state_->Wake(*state_);
      } else {
        angularVelocity_ += torque * AngularMask(constraints_);
      }
      return;
  }
}

void RigidBody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void RigidBody::AddExplosionForce(float force, const glm::vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  const glm::vec3 p = position();
  const float distance = glm::length(p - centre);
  if (radius > 0.0f && distance > radius) return;
  // Falls linearly to 0 at the edge: force 100, radius 10 and distance 4 give 60. A radius of 0 or
  // less means no limit and full force everywhere.
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  // Lowering the centre tilts only the direction; the falloff keeps the true distance. For a body
  // at (3, 0, 0), a centre at the origin and a modifier of 4, the direction is (3, 4, 0) / 5.
  const glm::vec3 dir = p - (centre - glm::vec3(0.0f, upwardsModifier, 0.0f));
  const float len = glm::length(dir);
  // A body sitting on the lowered centre has no direction to be pushed in, and dividing by its
  // length would give NaN.
  if (!(len > 1e-6f)) return;
  AddForce(dir / len * (force * falloff), mode);
}

void RigidBody::MovePosition(const glm::vec3& position) {
  if (!Finite(position)) {
    Log::Error(Describe("RigidBody", *this) + ": position must be finite");
    return;
  }
  // The first request fills in the other half from the current pose, so moving only the position
  // keeps the rotation. A later call leaves the half already requested untouched.
  if (!hasMoveTarget_) moveRotation_ = rotation();
  movePosition_ = position;
  hasMoveTarget_ = true;
  if (system_) system_->state_->movesPending = true;
}

void RigidBody::MoveRotation(const glm::quat& rotation) {
  if (!hasMoveTarget_) movePosition_ = position();
  moveRotation_ = glm::normalize(rotation);
  hasMoveTarget_ = true;
  if (system_) system_->state_->movesPending = true;
}

void RigidBody::Sleep() {
  // Bullet's setActivationState does not replace DISABLE_DEACTIVATION, so a body that may not
  // sleep is left alone before its velocities are cleared.
  if (!state_ || kinematic_ || !canSleep_) return;
  btRigidBody& body = *state_->body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
  system_->state_->Wake(*state_);  // its velocity is recorded at the next step
}

void RigidBody::WakeUp() {
  if (!state_) return;
  // The true argument forces activation even for kinematic bodies, which a plain activate() skips.
  state_->body->activate(true);
  system_->state_->Wake(*state_);
}

void RigidBody::SetCanSleep(bool canSleep) {
  if (canSleep_ == canSleep) return;
  canSleep_ = canSleep;
  if (!state_ || kinematic_) return;  // a kinematic body never sleeps anyway
  btRigidBody& body = *state_->body;
  system_->state_->Wake(*state_);
  system_->state_->ChooseMotionState(*state_);
  if (canSleep) {
    // Forced because the ordinary setter cannot leave DISABLE_DEACTIVATION.
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);  // rest counts from now
  } else {
    // Bullet's own "never deactivate": the body is simulated every step without being woken.
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
}

// A body without a simulation object counts as awake, as does one that Bullet has only marked as
// wanting to sleep.
bool RigidBody::IsSleeping() const { return state_ && state_->body->getActivationState() == ISLAND_SLEEPING; }

}  // namespace eng
