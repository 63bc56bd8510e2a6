#include "engine/physics/lock_constraint.hpp"

namespace eng::physics_detail {

LockConstraint::LockConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA, const btTransform& frameInB)
    : btTypedConstraint(FIXED_CONSTRAINT_TYPE, a, b),
      frameA_(frameInA),
      frameB_(frameInB),
      rotationA_(frameInA.getRotation()),
      rotationB_(frameInB.getRotation()) {}

LockConstraint::LockConstraint(btRigidBody& a, const btTransform& frameInA, const btTransform& worldFrame)
    : btTypedConstraint(FIXED_CONSTRAINT_TYPE, a),  // the other side is Bullet's fixed body, at the origin
      frameA_(frameInA),
      frameB_(worldFrame),
      rotationA_(frameInA.getRotation()),
      rotationB_(worldFrame.getRotation()) {}

void LockConstraint::getInfo1(btConstraintInfo1* info) {
  info->m_numConstraintRows = 6;
  info->nub = 0;
}

void LockConstraint::getInfo2(btConstraintInfo2* info) {
  // Rows are zeroed and unbounded by the solver; each row asks J1·(vA, ωA) + J2·(vB, ωB) = error.
  const int s = info->rowskip;
  const btTransform& ta = m_rbA.getCenterOfMassTransform();
  const btTransform& tb = m_rbB.getCenterOfMassTransform();
  const btScalar k = info->fps * info->erp;

  // Anchor: the frame origins, as lever arms from each body's origin.
  const btVector3 ra = ta.getBasis() * frameA_.getOrigin();
  const btVector3 rb = tb.getBasis() * frameB_.getOrigin();
  const btVector3 gap = (tb.getOrigin() + rb) - (ta.getOrigin() + ra);
  for (int i = 0; i < 3; ++i) {
    btScalar* j1a = info->m_J1angularAxis + i * s;
    btScalar* j2a = info->m_J2angularAxis + i * s;
    info->m_J1linearAxis[i * s + i] = 1;
    if (info->m_J2linearAxis) info->m_J2linearAxis[i * s + i] = -1;
    // Row i of the cross-product matrices: the point's velocity is v + ω × r.
    const btVector3 e(i == 0, i == 1, i == 2);
    const btVector3 ca = ra.cross(e);   // (ω × r)·e = ω·(r × e)
    const btVector3 cb = rb.cross(e);
    for (int c = 0; c < 3; ++c) {
      j1a[c] = ca[c];
      j2a[c] = -cb[c];
    }
    info->m_constraintError[i * s] = k * gap[i];
  }

  // Rotation: the small rotation that turns A's frame into B's, as axis × angle.
  btQuaternion d = (tb.getRotation() * rotationB_) * (ta.getRotation() * rotationA_).inverse();
  if (d.w() < 0) d = -d;
  const btVector3 turn(2 * d.x(), 2 * d.y(), 2 * d.z());
  for (int i = 0; i < 3; ++i) {
    const int row = (3 + i) * s;
    info->m_J1angularAxis[row + i] = 1;
    info->m_J2angularAxis[row + i] = -1;
    info->m_constraintError[row] = k * turn[i];
  }
}

}  // namespace eng::physics_detail
