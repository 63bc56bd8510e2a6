#pragma once
// Internal to eng_physics: the constraint behind FixedJoint.
//
// Six equality rows (three for the anchor point, three for the relative rotation) with Bullet's
// joint error correction. Bullet's own fixed constraint gives the same result through its general
// six-axis machinery (Euler angles, limit motors) at about twice the cost per step; a flying plane
// with five jointed parts spends most of its physics time there.
#include <btBulletDynamicsCommon.h>

namespace eng::physics_detail {

class LockConstraint final : public btTypedConstraint {
 public:
  // Holds the bodies so that a.transform × frameInA = b.transform × frameInB.
  LockConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA, const btTransform& frameInB);
  // Holds `a` so that a.transform × frameInA = worldFrame.
  LockConstraint(btRigidBody& a, const btTransform& frameInA, const btTransform& worldFrame);

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  btTransform frameA_;
  btTransform frameB_;
  btQuaternion rotationA_;  // frames' rotations, kept to spare a matrix conversion per step
  btQuaternion rotationB_;
};

}  // namespace eng::physics_detail
