// FixedJoint: which bodies it holds; the constraint lives in the physics system.
#include <cmath>
#include <string>

#include "engine/core/log.hpp"
#include "engine/physics/physics_state.hpp"

namespace eng {

FixedJoint::FixedJoint(const FixedJoint& other)
    : Component(other),
      connected_(other.connected_),  // a copied Ref: redirected to the copy when copied with its tree
      breakForce_(other.breakForce_),
      hasFrame_(other.hasFrame_),
      frameInWorld_(other.frameInWorld_),
      framePosition_(other.framePosition_),
      frameRotation_(other.frameRotation_) {}

FixedJoint::~FixedJoint() {
  if (state_) system_->state_->DestroyJoint(*this);
}

void FixedJoint::Created() { system_ = &World::Current().GetSystem<PhysicsSystem>(); }
void FixedJoint::Enabled() {
  if (system_) system_->state_->EnableJoint(*this);
}
void FixedJoint::Disabled() {
  if (state_) system_->state_->DisableJoint(*this);
}
void FixedJoint::Destroyed() {
  if (state_) system_->state_->DestroyJoint(*this);
}

void FixedJoint::SetConnectedBody(RigidBody* body) {
  if (connected_.get() == body) return;
  connected_ = body;
  hasFrame_ = false;  // the new pair is held as it stands when the joint next takes hold
  if (state_) {
    system_->state_->RemoveConstraint(*state_);
    state_->broken = false;
    system_->state_->jointsDirty = true;
  }
}

void FixedJoint::SetBreakForce(float newtons) {
  if (!(newtons > 0.0f)) {
    Log::Error(physics_detail::Describe("FixedJoint", *this) + ": break force must be above 0");
    return;
  }
  breakForce_ = newtons;
  if (state_ && state_->constraint) {
    state_->constraint->setBreakingImpulseThreshold(std::isfinite(newtons) ? newtons * system_->state_->lastStep
                                                                           : SIMD_INFINITY);
    system_->state_->SetBreakable(*state_, std::isfinite(newtons));
  }
}

bool FixedJoint::isHolding() const { return state_ && state_->constraint && state_->constraint->isEnabled(); }

}  // namespace eng
