// The physics system: the Bullet world, the records behind the components, the fixed step, contact
// tracking and ray casts.
//
// Sections: helpers, dispatcher, life of records, structure (which collider belongs to which body),
// poses, joints, the step, contacts and their hooks, ray casts, the public system and shorthands.
#include <algorithm>
#include <cmath>
#include <compare>

#include "engine/core/log.hpp"
#include "engine/physics/physics_state.hpp"

namespace eng {
namespace physics_detail {
namespace {

// Broadphase groups: static colliders never pair with each other.
constexpr int kMovingGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kAllGroups = -1;

// A new pair counts as touching once its surfaces are this close (m). It then stays touching while
// Bullet keeps any contact point for it (up to its breaking threshold, 0.02 m), so a resting contact
// that jitters around zero separation is not reported again.
constexpr float kTouchSlop = 0.005f;
// Rays asked for "no limit" stop here (m): keeps hit points precise in single precision.
constexpr float kMaxRayLength = 10000.0f;

const ObjectTag* TagOf(const btCollisionObject* o) { return static_cast<const ObjectTag*>(o->getUserPointer()); }

int DepthOf(const SceneObject* o) {
  int d = 0;
  for (o = o->parent(); o; o = o->parent()) ++d;
  return d;
}

btTransform PoseOf(const SceneObject& o) { return btTransform(ToBt(o.rotation()), ToBt(o.position())); }

bool NearlySame(const btTransform& a, const btTransform& b) {
  const btScalar kEps = 1e-6f;
  return (a.getOrigin() - b.getOrigin()).length2() < kEps * kEps &&
         std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < kEps;
}

float BtDamping(float perSecond) {
  // Bullet scales velocity by (1 - d)^dt; this makes it exp(-perSecond · dt).
  return perSecond > 0.0f ? 1.0f - std::exp(-perSecond) : 0.0f;
}

template <class T>
void EraseOne(std::vector<T>& v, const T& value) {
  auto it = std::find(v.begin(), v.end(), value);
  if (it != v.end()) v.erase(it);
}

template <class Record, class Component>
void EraseRecord(std::vector<std::unique_ptr<Record>>& v, const Component* c) {
  auto it = std::find_if(v.begin(), v.end(), [c](const auto& r) { return r->component == c; });
  if (it != v.end()) v.erase(it);
}

}  // namespace

std::string Describe(const char* kind, const Component& c) {
  return c.object() ? std::string(kind) + " on " + c.object()->name() : std::string(kind);
}

glm::vec3 LinearMask(RigidBodyConstraints c) {
  return {HasConstraints(c, RigidBodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
          HasConstraints(c, RigidBodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
          HasConstraints(c, RigidBodyConstraints::FreezePositionZ) ? 0.0f : 1.0f};
}

glm::vec3 AngularMask(RigidBodyConstraints c) {
  return {HasConstraints(c, RigidBodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
          HasConstraints(c, RigidBodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
          HasConstraints(c, RigidBodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f};
}

// ---- dispatcher ------------------------------------------------------------------------------

namespace {

// Bullet's own near callback, recording the manifolds of the pairs with a side awake (whether or
// not they are processed: a joined pair keeps the points it had).
void RecordingNearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto& self = static_cast<Dispatcher&>(d);
  self.awakePair = false;
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  if (self.awakePair && pair.m_algorithm) pair.m_algorithm->getAllContactManifolds(self.looked);
}

}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(RecordingNearCallback);
  looked.reserve(64);
  released.reserve(64);
}

void Dispatcher::releaseManifold(btPersistentManifold* manifold) {
  released.push_back(manifold);
  btCollisionDispatcher::releaseManifold(manifold);
}

bool Dispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  // Bullet's own test first (btCollisionDispatcher::needsCollision, written out here: this runs for
  // every pair every step): nothing awake, or a pair that must not collide (joined bodies).
  if (!a->isActive() && !b->isActive()) return false;
  awakePair = true;
  if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
  const ObjectTag* ta = TagOf(a);
  const ObjectTag* tb = TagOf(b);
  if (!ta || !tb) return true;
  if (ta->owner && ta->owner == tb->owner) return false;
  if (ta->dynamic || tb->dynamic) return true;
  return (ta->trigger || tb->trigger) && (ta->moving || tb->moving);
}

// ---- life of records -------------------------------------------------------------------------

SystemState::SystemState(World& w) : world(w) {
  // Bullet's default pools hold 4,096 contact manifolds and as many collision algorithms, 3.6 MB
  // written through at once; the game keeps far fewer pairs in touch, and pairs beyond the pools are
  // allocated one by one, the same to the simulation.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = 256;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<Dispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  // New pairs are looked for once per step over the whole tree instead of after every move.
  broadphase->m_deferedcollide = true;
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  dynamics->setGravity(ToBt(gravity));
  // Static objects' bounds are refreshed when they move, not every step.
  dynamics->setForceUpdateAllAabbs(false);
  // The solver stops once no joint or contact row changes by more than 1 mm/s in an iteration
  // (the threshold is on the squared change), instead of always running all ten iterations.
  dynamics->getSolverInfo().m_leastSquaresResidualThreshold = 1e-6f;
  writeOrder.reserve(32);
  awake.reserve(32);
  writes.reserve(32);
  touches.reserve(64);
  touching.reserve(64);
  nextTouching.reserve(64);
  liveTouching.reserve(64);
  touchingManifolds.reserve(64);
  lookedManifolds.reserve(64);
  events.reserve(32);
}

SystemState::~SystemState() {
  // Components normally leave before (their hooks run before the world drops its systems); any
  // still here lose their link so they never reach a dead simulation.
  for (auto& j : joints) {
    RemoveConstraint(*j);
    j->component->state_ = nullptr;
  }
  for (auto& c : colliders) {
    Unplace(*c);
    c->component->state_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) dynamics->removeRigidBody(b->body.get());
    b->component->state_ = nullptr;
  }
  joints.clear();
  colliders.clear();
  bodies.clear();
}

void SystemState::EnableBody(RigidBody& rb) {
  BodyState* b = rb.state_;
  const bool first = b == nullptr;
  if (first) {
    auto owned = std::make_unique<BodyState>();
    b = owned.get();
    b->component = &rb;
    b->shape = std::make_unique<btCompoundShape>(false, 4);
    const btScalar m = rb.mass_;
    btRigidBody::btRigidBodyConstructionInfo info(m, nullptr, b->shape.get(), btVector3(m, m, m) / 6.0f);
    b->body = std::unique_ptr<btRigidBody, BodyDeleter>(bodyArena.Make(info), BodyDeleter{&bodyArena});
    b->system = this;
    b->motion.owner = b;
    b->tag.owner = b;
    b->tag.moving = true;
    b->body->setUserPointer(&b->tag);
    rb.state_ = b;
    bodies.push_back(std::move(owned));
  }
  if (b->inWorld) return;
  SceneObject* o = rb.object();
  const btTransform pose = PoseOf(*o);
  b->body->setWorldTransform(pose);
  b->body->setInterpolationWorldTransform(pose);
  ConfigureBody(*b);
  if (first) {
    // What was given before the body existed.
    const glm::vec3 lm = LinearMask(rb.constraints_);
    b->body->setLinearVelocity(ToBt(rb.velocity_ * lm));
    b->body->setAngularVelocity(ToBt(rb.angularVelocity_ * AngularMask(rb.constraints_)));
    if (rb.angularImpulse_ != glm::vec3(0.0f)) b->body->applyTorqueImpulse(ToBt(rb.angularImpulse_));
    rb.velocity_ = rb.angularVelocity_ = rb.angularImpulse_ = glm::vec3(0.0f);
  }
  dynamics->addRigidBody(b->body.get(), kMovingGroup, kAllGroups);
  b->inWorld = true;
  b->body->activate(true);
  Wake(*b);
  b->seenPose = o->poseVersion();
  b->depth = DepthOf(o);
  writeOrder.push_back(b);
  orderDirty = true;
  structureDirty = true;
  jointsDirty = true;
}

void SystemState::ConfigureBody(BodyState& b) {
  RigidBody& rb = *b.component;
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (rb.kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  b.tag.dynamic = !rb.kinematic_;
  body.setDamping(BtDamping(rb.drag_), BtDamping(rb.angularDrag_));
  body.setLinearFactor(ToBt(LinearMask(rb.constraints_)));
  body.setAngularFactor(ToBt(AngularMask(rb.constraints_)));
  // No gyroscopic term: the bodies here are not spinning tops, and it costs every step.
  int bodyFlags = body.getFlags() & ~(BT_DISABLE_WORLD_GRAVITY | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  if (!rb.useGravity_) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
  body.setFlags(bodyFlags);
  UpdateMass(b);
  body.setGravity(rb.useGravity_ && !rb.kinematic_ ? ToBt(gravity) : btVector3(0, 0, 0));
  if (rb.kinematic_ || !rb.canSleep_)
    body.forceActivationState(DISABLE_DEACTIVATION);
  else if (body.getActivationState() == DISABLE_DEACTIVATION)
    body.forceActivationState(ACTIVE_TAG);
  ChooseMotionState(b);
  Wake(b);
}

void SystemState::ChooseMotionState(BodyState& b) {
  // Only a body that may fall asleep needs Bullet's report: one that never sleeps stays listed, and
  // the report costs Bullet an interpolation per body and step.
  const RigidBody& rb = *b.component;
  btMotionState* want = !rb.kinematic_ && rb.canSleep_ ? &b.motion : nullptr;
  if (b.body->getMotionState() != want) b.body->setMotionState(want);
}

void SystemState::ReinsertBody(BodyState& b) {
  contactsDirty = true;
  // Bullet sorts bodies into static and moving ones when they enter the world.
  if (!b.inWorld) {
    ConfigureBody(b);
    return;
  }
  DetachJointsOf(b);
  dynamics->removeRigidBody(b.body.get());
  ConfigureBody(b);
  dynamics->addRigidBody(b.body.get(), kMovingGroup, kAllGroups);
  b.body->activate(true);
  Wake(b);
}

void SystemState::UpdateMass(BodyState& b) {
  RigidBody& rb = *b.component;
  btRigidBody& body = *b.body;
  b.massDirty = false;
  if (rb.kinematic_) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.updateInertiaTensor();
    return;
  }
  const float mass = rb.mass_;
  btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);  // a unit cube, for a body without colliders
  if (!b.children.empty()) {
    // The mass is spread over the colliders by volume; each one's inertia is moved to the body's
    // origin (parallel axes). Only the diagonal is kept: Bullet takes principal moments.
    float total = 0.0f;
    for (const ColliderState* c : b.children) total += c->volume;
    btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const ColliderState* c : b.children) {
      const float m = total > 0.0f ? mass * c->volume / total : mass / static_cast<float>(b.children.size());
      btVector3 d;
      c->shape->calculateLocalInertia(m, d);
      const btMatrix3x3& r = c->local.getBasis();
      btMatrix3x3 tensor = r.scaled(d) * r.transpose();
      const btVector3& p = c->local.getOrigin();
      const btScalar p2 = p.length2();
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) tensor[i][k] += m * ((i == k ? p2 : 0.0f) - p[i] * p[k]);
      sum = sum + tensor;
    }
    const btScalar floor = mass * 1e-6f;
    inertia.setValue(std::max(sum[0][0], floor), std::max(sum[1][1], floor), std::max(sum[2][2], floor));
  }
  body.setMassProps(mass, inertia);
  body.updateInertiaTensor();
}

void SystemState::ChooseShape(BodyState& b) {
  const bool single = b.children.size() == 1 && NearlySame(b.children[0]->local, btTransform::getIdentity());
  btCollisionShape* shape = single ? b.children[0]->shape.get() : b.shape.get();
  b.single = single;
  if (b.body->getCollisionShape() == shape) return;
  b.body->setCollisionShape(shape);
  if (b.inWorld) {
    // Cached pair algorithms belong to the old shape.
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), dispatcher.get());
    dynamics->updateSingleAabb(b.body.get());
  }
}

void SystemState::DisableBody(RigidBody& rb) {
  BodyState* b = rb.state_;
  if (!b || !b->inWorld) return;
  contactsDirty = true;
  DetachJointsOf(*b);
  // Its colliders look for another owner (or turn static) at the next sync.
  while (!b->children.empty()) Unplace(*b->children.back());
  while (!b->triggers.empty()) Unplace(*b->triggers.back());
  dynamics->removeRigidBody(b->body.get());
  b->inWorld = false;
  EraseOne(writeOrder, b);
  if (b->listed) EraseOne(awake, b);
  b->listed = false;
  orderDirty = true;  // renumbers the order
  structureDirty = true;
}

void SystemState::DestroyBody(RigidBody& rb) {
  if (!rb.state_) return;
  DisableBody(rb);
  EraseRecord(bodies, &rb);
  rb.state_ = nullptr;
}

void SystemState::EnableCollider(Collider& c) {
  ColliderState* cs = c.state_;
  if (!cs) {
    auto owned = std::make_unique<ColliderState>();
    cs = owned.get();
    cs->component = &c;
    cs->id = c.id();
    c.state_ = cs;
    colliders.push_back(std::move(owned));
  }
  cs->enabled = true;
  structureDirty = true;
}

void SystemState::DisableCollider(Collider& c) {
  if (!c.state_) return;
  Unplace(*c.state_);
  c.state_->enabled = false;
}

void SystemState::DestroyCollider(Collider& c) {
  if (!c.state_) return;
  DisableCollider(c);
  EraseRecord(colliders, &c);
  c.state_ = nullptr;
}

void SystemState::EnableJoint(FixedJoint& j) {
  JointState* js = j.state_;
  if (!js) {
    auto owned = std::make_unique<JointState>();
    js = owned.get();
    js->component = &j;
    j.state_ = js;
    joints.push_back(std::move(owned));
  }
  js->enabled = true;
  js->dirty = true;
  jointsDirty = true;
}

void SystemState::DisableJoint(FixedJoint& j) {
  if (!j.state_) return;
  RemoveConstraint(*j.state_);
  j.state_->enabled = false;
}

void SystemState::DestroyJoint(FixedJoint& j) {
  if (!j.state_) return;
  DisableJoint(j);
  EraseRecord(joints, &j);
  j.state_ = nullptr;
}

// ---- structure -------------------------------------------------------------------------------

BodyState* SystemState::FindOwner(const SceneObject* object) const {
  // Components pending destruction still count: they simulate until the end of the frame.
  for (const SceneObject* o = object; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->state_ && rb->state_->inWorld) return rb->state_;
  return nullptr;
}

btRigidBody* BodyArena::Make(const btRigidBody::btRigidBodyConstructionInfo& info) {
  if (free_.empty()) {
    chunks_.push_back(std::make_unique<Slot[]>(kChunk));
    Slot* chunk = chunks_.back().get();
    // Handed out from the chunk's start.
    for (std::size_t i = kChunk; i-- > 0;) free_.push_back(&chunk[i]);
  }
  Slot* slot = free_.back();
  free_.pop_back();
  return new (slot->bytes) btRigidBody(info);
}

void BodyArena::Free(btRigidBody* body) noexcept {
  if (!body) return;
  body->~btRigidBody();
  free_.push_back(reinterpret_cast<Slot*>(body));
}

void SystemState::Wake(BodyState& b) {
  b.quiet = 0;
  if (b.listed || !b.inWorld) return;
  b.listed = true;
  awake.push_back(&b);
}

void BodyMotion::getWorldTransform(btTransform& t) const { t = owner->body->getWorldTransform(); }

// Bullet calls this at the end of a step for every body it simulated in it; the pose is read from the
// body itself (WriteBack), not from the interpolated one given here.
void BodyMotion::setWorldTransform(const btTransform&) { owner->system->Wake(*owner); }

void SystemState::RebuildStructure() {
  contactsDirty = true;
  for (auto& p : colliders) {
    ColliderState& cs = *p;
    if (!cs.enabled || !cs.component->object()) continue;
    BodyState* want = FindOwner(cs.component->object());
    if (cs.placed && cs.owner == want && !cs.shapeDirty && cs.tag.trigger == cs.component->trigger_) continue;
    Unplace(cs);
    Place(cs, want);
  }
  for (auto& b : bodies) {
    if (!b->inWorld || !b->massDirty) continue;
    b->shape->recalculateLocalAabb();
    ChooseShape(*b);
    UpdateMass(*b);
    dynamics->updateSingleAabb(b->body.get());
    b->body->activate(true);
    Wake(*b);
  }
  structureDirty = false;  // the passes above settled everything they marked
}

void SystemState::BuildShape(ColliderState& cs) {
  const Collider& c = *cs.component;
  cs.scale = c.object()->lossyScale();
  const glm::vec3 s = glm::abs(cs.scale);
  switch (c.shape()) {
    case ColliderShape::Box: {
      const glm::vec3 half = 0.5f * static_cast<const BoxCollider&>(c).size() * s;
      cs.shape = std::make_unique<btBoxShape>(ToBt(half));
      cs.volume = 8.0f * half.x * half.y * half.z;
      break;
    }
    case ColliderShape::Sphere: {
      const float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
      cs.shape = std::make_unique<btSphereShape>(r);
      cs.volume = 4.18879020f * r * r * r;
      break;
    }
    case ColliderShape::Plane:
      cs.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
      cs.volume = 0.0f;
      break;
  }
  cs.shapeDirty = false;
}

void SystemState::ComputeLocal(ColliderState& cs, BodyState* owner) {
  const SceneObject& o = *cs.component->object();
  const glm::quat r = o.rotation();
  const glm::vec3 p = o.position() + r * (cs.component->center() * o.lossyScale());
  if (owner) {
    const SceneObject& bo = *owner->component->object();
    const glm::quat inv = glm::inverse(bo.rotation());
    cs.local = btTransform(ToBt(glm::normalize(inv * r)), ToBt(inv * (p - bo.position())));
  } else {
    cs.local = btTransform(ToBt(r), ToBt(p));
  }
}

void SystemState::Place(ColliderState& cs, BodyState* owner) {
  Collider& c = *cs.component;
  if (cs.shapeDirty || !cs.shape) BuildShape(cs);
  if (owner && c.shape() == ColliderShape::Plane) {
    if (!cs.planeOnBodyLogged)
      Log::Error(Describe("PlaneCollider", c) + " belongs to a rigid body; a plane can only be static");
    cs.planeOnBodyLogged = true;
    return;
  }
  ComputeLocal(cs, owner);
  const bool trigger = c.trigger_;
  cs.tag = ObjectTag{};
  cs.tag.owner = owner;
  cs.tag.moving = owner != nullptr;
  cs.tag.trigger = trigger;
  if (owner && !trigger) {
    cs.childIndex = static_cast<int>(owner->children.size());
    owner->shape->addChildShape(cs.local, cs.shape.get());
    owner->children.push_back(&cs);
    owner->massDirty = true;
  } else {
    if (!cs.object) cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& obj = *cs.object;
    cs.tag.collider = &cs;
    obj.setCollisionShape(cs.shape.get());
    obj.setUserPointer(&cs.tag);
    int flags = trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (owner) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      obj.setCollisionFlags(flags);
      obj.setWorldTransform(owner->body->getWorldTransform() * cs.local);
      obj.forceActivationState(DISABLE_DEACTIVATION);
      owner->triggers.push_back(&cs);
      ++bodyTriggers;
      dynamics->addCollisionObject(&obj, kMovingGroup, kAllGroups);
    } else {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      obj.setCollisionFlags(flags);
      obj.setWorldTransform(cs.local);
      // Static objects rest: their bounds are refreshed only when they are moved.
      obj.forceActivationState(ISLAND_SLEEPING);
      dynamics->addCollisionObject(&obj, kStaticGroup, kAllGroups ^ kStaticGroup);
    }
  }
  cs.owner = owner;
  cs.placed = true;
  cs.seenPose = c.object()->poseVersion();
}

void SystemState::Unplace(ColliderState& cs) {
  if (!cs.placed) return;
  contactsDirty = true;
  if (cs.owner && cs.childIndex >= 0) {
    BodyState& b = *cs.owner;
    const int i = cs.childIndex;
    // Bullet moves the last child into the freed slot; the mirror list does the same.
    b.shape->removeChildShapeByIndex(i);
    ColliderState* last = b.children.back();
    b.children[static_cast<std::size_t>(i)] = last;
    last->childIndex = i;
    b.children.pop_back();
    b.massDirty = true;
    structureDirty = true;
    b.body->activate(true);
    Wake(b);
    // At once: the body must never keep a shape whose collider may be about to go.
    if (b.single) ChooseShape(b);
  } else if (cs.object) {
    dynamics->removeCollisionObject(cs.object.get());
    if (cs.owner) {
      EraseOne(cs.owner->triggers, &cs);
      --bodyTriggers;
    }
  }
  cs.placed = false;
  cs.owner = nullptr;
  cs.childIndex = -1;
}

// ---- poses -----------------------------------------------------------------------------------

void SystemState::SyncPoses() {
  // Nothing written since the last agreement and no move waiting: only the triggers follow.
  if (!structureDirty && !movesPending && SceneObject::LatestPoseVersion() == agreedPose) {
    FollowTriggers();
    return;
  }
  movesPending = false;
  // A static collider moved here marks the contacts dirty: it may have lost its pairs without waking
  // anything. A body moved here is woken, so its pairs are looked at in the step anyway. Poses of
  // objects without physics change nothing.
  for (BodyState* b : writeOrder) {
    RigidBody& rb = *b->component;
    const SceneObject& o = *rb.object();
    // `moved` is cleared by WriteBack, not here: a ray cast's sync may apply a move before the step,
    // and the step's own sync must not forget it.
    const std::uint64_t v = o.poseVersion();
    if (Unseen(v, b->seenPose)) {
      // Game code wrote the pose: teleport, keeping the velocity. The body is awake for the step, so
      // its pairs are looked at in it (no full contact scan needed).
      b->seenPose = v;
      const int d = DepthOf(&o);
      if (d != b->depth) {
        b->depth = d;
        orderDirty = true;
      }
      const btTransform t = PoseOf(o);
      b->body->setWorldTransform(t);
      b->body->setInterpolationWorldTransform(t);
      if (!rb.kinematic_) b->body->activate(true);
      Wake(*b);
      dynamics->updateSingleAabb(b->body.get());
    }
    if (rb.hasMoveTarget_) {
      rb.hasMoveTarget_ = false;
      const btTransform t(ToBt(rb.moveRotation_), ToBt(rb.movePosition_));
      b->body->setWorldTransform(t);
      // A kinematic body keeps its previous pose as the start of the sweep, so Bullet gives it the
      // velocity that carries it there.
      if (!rb.kinematic_) {
        b->body->setInterpolationWorldTransform(t);
        b->body->activate(true);
      }
      dynamics->updateSingleAabb(b->body.get());
      b->moved = true;
      Wake(*b);
    }
  }
  for (auto& p : colliders) {
    ColliderState& cs = *p;
    if (!cs.placed) continue;
    const SceneObject& o = *cs.component->object();
    const std::uint64_t v = o.poseVersion();
    if (!Unseen(v, cs.seenPose)) continue;
    cs.seenPose = v;
    if (o.lossyScale() != cs.scale) cs.shapeDirty = true;
    if (cs.shapeDirty || FindOwner(&o) != cs.owner) {
      structureDirty = true;  // re-placed below
      continue;
    }
    // On its body's own object it keeps its place in the body whatever the object's pose.
    if (cs.owner && cs.owner->component->object() == &o) continue;
    const btTransform before = cs.local;
    ComputeLocal(cs, cs.owner);
    if (NearlySame(before, cs.local)) continue;
    contactsDirty = true;
    if (cs.owner && cs.childIndex >= 0) {
      cs.owner->shape->updateChildTransform(cs.childIndex, cs.local, true);
      cs.owner->massDirty = true;
      structureDirty = true;
    } else if (!cs.owner) {
      cs.object->setWorldTransform(cs.local);
      dynamics->updateSingleAabb(cs.object.get());
    }
  }
  if (structureDirty) RebuildStructure();
  agreedPose = SceneObject::LatestPoseVersion();
  FollowTriggers();
}

void SystemState::FollowTriggers() {
  // Triggers on bodies follow their body (they are not part of its compound).
  if (bodyTriggers == 0) return;
  for (BodyState* b : writeOrder)
    for (ColliderState* c : b->triggers) {
      c->object->setWorldTransform(b->body->getWorldTransform() * c->local);
      dynamics->updateSingleAabb(c->object.get());
    }
}

void SystemState::SortWriteOrder() {
  // Parents before children: writing a parent's pose moves its children. Insertion sort keeps the
  // registration order among equals and needs no buffer.
  orderDirty = false;
  for (std::size_t i = 1; i < writeOrder.size(); ++i) {
    BodyState* x = writeOrder[i];
    std::size_t k = i;
    while (k > 0 && writeOrder[k - 1]->depth > x->depth) {
      writeOrder[k] = writeOrder[k - 1];
      --k;
    }
    writeOrder[k] = x;
  }
  for (std::size_t i = 0; i < writeOrder.size(); ++i) writeOrder[i]->order = i;
}

namespace {

// True when this object and all its ancestors scale alike on every axis: then a world pose converts
// to a local one exactly with quaternions, without inverting matrices.
bool UniformChain(const SceneObject* o) {
  for (; o; o = o->parent()) {
    const glm::vec3& s = o->localScale();
    if (s.x != s.y || s.y != s.z || s.x == 0.0f) return false;
  }
  return true;
}

void SetWorldPose(SceneObject& o, const glm::vec3& p, const glm::quat& q) {
  const SceneObject* parent = o.parent();
  if (!parent) {
    o.SetLocalPose(p, q);
  } else if (const glm::vec3& s = parent->localScale(); !parent->parent() && s.x == s.y && s.y == s.z && s.x != 0.0f) {
    // Under a root (a body's part, usually): its world pose is its local one. The same arithmetic as
    // below, without walking the chain.
    const glm::quat inv = glm::conjugate(parent->localRotation());
    o.SetLocalPose(inv * (p - parent->localPosition()) / s.x, inv * q);
  } else if (UniformChain(parent)) {
    // Every local rotation is kept of unit length, so their product is too (to rounding).
    const glm::quat inv = glm::conjugate(parent->rotation());
    o.SetLocalPose(inv * (p - parent->position()) / parent->lossyScale().x, inv * q);
  } else {
    o.SetPosition(p);
    o.SetRotation(q);
  }
}

}  // namespace

void SystemState::WriteBack() {
  // Only listed bodies can have moved (Bullet reported the ones it simulated, see BodyMotion);
  // they are written parents first, in the order of writeOrder.
  writes.clear();
  for (BodyState* b : awake) {
    RigidBody& rb = *b->component;
    const bool write = rb.kinematic_ ? b->moved : (b->moved || b->body->isActive());
    b->moved = false;
    if (write) writes.push_back(b);
  }
  std::sort(writes.begin(), writes.end(), [](const BodyState* x, const BodyState* y) { return x->order < y->order; });
  for (BodyState* b : writes) {
    const btTransform& t = b->body->getWorldTransform();
    SetWorldPose(*b->component->object(), ToGlm(t.getOrigin()), ToGlm(t.getRotation()));
  }
  // Every version up to this one is the simulation's own or was seen by a sync (no game code runs
  // between the step's sync and here), so no record needs its own note of it (see Unseen).
  agreedPose = SceneObject::LatestPoseVersion();
}

void SystemState::Settle() {
  if (structureDirty) RebuildStructure();
}

void SystemState::Sync() {
  if (structureDirty) RebuildStructure();
  SyncPoses();
  if (jointsDirty) RebuildJoints();
  if (orderDirty) SortWriteOrder();
}

// ---- joints ----------------------------------------------------------------------------------

void SystemState::RemoveConstraint(JointState& j) {
  contactsDirty = true;
  SetBreakable(j, false);
  if (j.constraint) {
    dynamics->removeConstraint(j.constraint.get());
    j.constraint.reset();
    // Released parts must not stay asleep where the joint held them.
    if (j.a) {
      j.a->body->activate(true);
      Wake(*j.a);
    }
    if (j.b) {
      j.b->body->activate(true);
      Wake(*j.b);
    }
  }
  j.a = j.b = nullptr;
  j.dirty = true;
}

void SystemState::DetachJointsOf(BodyState& b) {
  for (auto& j : joints)
    if (j->constraint && (j->a == &b || j->b == &b)) {
      RemoveConstraint(*j);
      jointsDirty = true;
    }
}

void SystemState::RebuildJoints() {
  jointsDirty = false;
  contactsDirty = true;
  for (auto& p : joints) {
    JointState& j = *p;
    if (!j.enabled || j.broken || j.constraint) continue;
    FixedJoint& fj = *j.component;
    const SceneObject& o = *fj.object();
    BodyState* a = nullptr;
    bool hasBody = false;
    for (const auto& c : o.components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get())) {
        hasBody = true;
        if (rb->state_ && rb->state_->inWorld) a = rb->state_;
      }
    if (!a) {
      if (!hasBody && !j.missingBodyLogged) Log::Error(Describe("FixedJoint", fj) + " has no RigidBody on its object");
      j.missingBodyLogged = !hasBody;
      continue;
    }
    BodyState* b = nullptr;
    if (RigidBody* cb = fj.connected_.get()) {
      if (!cb->state_ || !cb->state_->inWorld) continue;  // waits until the connected body is simulated
      b = cb->state_;
      if (b == a) {
        if (!j.missingBodyLogged) Log::Error(Describe("FixedJoint", fj) + " is connected to its own body");
        j.missingBodyLogged = true;
        continue;
      }
    }
    const SceneObject& ao = *a->component->object();
    if (fj.hasFrame_ && fj.frameInWorld_ != (b == nullptr)) fj.hasFrame_ = false;  // the connection changed
    if (!fj.hasFrame_) {
      if (b) {
        const SceneObject& bo = *b->component->object();
        const glm::quat inv = glm::inverse(bo.rotation());
        fj.framePosition_ = inv * (ao.position() - bo.position());
        fj.frameRotation_ = glm::normalize(inv * ao.rotation());
      } else {
        fj.framePosition_ = ao.position();
        fj.frameRotation_ = ao.rotation();
      }
      fj.hasFrame_ = true;
      fj.frameInWorld_ = b == nullptr;
    }
    const btTransform frame(ToBt(fj.frameRotation_), ToBt(fj.framePosition_));
    if (b)
      j.constraint = std::make_unique<LockConstraint>(*a->body, *b->body, btTransform::getIdentity(), frame);
    else
      j.constraint = std::make_unique<LockConstraint>(*a->body, btTransform::getIdentity(), frame);
    LockConstraint& c = *j.constraint;
    if (std::isfinite(fj.breakForce_)) c.setBreakingImpulseThreshold(fj.breakForce_ * lastStep);
    SetBreakable(j, std::isfinite(fj.breakForce_));
    dynamics->addConstraint(&c, true);
    if (b) {
      // Contacts cached between the two bodies before they were joined must not be solved any more.
      broadphase->getOverlappingPairCache()->cleanProxyFromPairs(a->body->getBroadphaseHandle(), dispatcher.get());
    }
    a->body->activate(true);
    Wake(*a);
    if (b) {
      b->body->activate(true);
      Wake(*b);
    }
    j.a = a;
    j.b = b;
    j.dirty = false;
  }
}

// ---- the step --------------------------------------------------------------------------------

void SystemState::Step(float dt) {
  lastStep = dt;
  Sync();
  bool anyAwake = false;  // after this step's forces: a body Bullet simulates, or one moved by hand
  // Only listed bodies: every other one sleeps, unmoved and unpushed, with its velocity as recorded.
  for (std::size_t i = 0; i < awake.size();) {
    BodyState* b = awake[i];
    RigidBody& rb = *b->component;
    btRigidBody& body = *b->body;
    b->preStepVelocity = body.getLinearVelocity();
    if (!rb.kinematic_ && rb.forcesPending_) {
      const glm::vec3 f = rb.force_ + rb.acceleration_ * rb.mass_;
      glm::vec3 t = rb.torque_;
      if (rb.angularAcceleration_ != glm::vec3(0.0f)) {
        // Torque that gives this angular acceleration: world inertia × α.
        const btVector3 inv = body.getInvInertiaDiagLocal();
        const btVector3 diag(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
        const btMatrix3x3& r = body.getWorldTransform().getBasis();
        t += ToGlm(r.scaled(diag) * r.transpose() * ToBt(rb.angularAcceleration_));
      }
      if (f != glm::vec3(0.0f)) {
        body.applyCentralForce(ToBt(f));
        body.activate();
      }
      if (t != glm::vec3(0.0f)) {
        body.applyTorque(ToBt(t));
        body.activate();
      }
    }
    const bool active = body.isActive();
    if (!rb.kinematic_ && active) b->moved = true;
    anyAwake = anyAwake || active || b->moved;
    b->live = active || b->moved;
    if (rb.forcesPending_) {
      rb.force_ = rb.acceleration_ = rb.torque_ = rb.angularAcceleration_ = glm::vec3(0.0f);
      rb.forcesPending_ = false;
    }
    if (b->live) b->quiet = 0;
    if (b->live || ++b->quiet < 2) {
      ++i;
      continue;
    }
    b->listed = false;
    b->live = false;
    awake[i] = awake.back();
    awake.pop_back();
  }

  // Exactly one Bullet step of dt.
  dispatcher->looked.resize(0);
  dynamics->stepSimulation(dt, 0, dt);

  if (!anyAwake && !contactsDirty && bodyTriggers == 0 && dispatcher->released.empty()) {
    // A quiet step: every body slept through it and nothing changed the world since the last scan.
    // Bullet then refreshed no contact (it skips pairs with nothing awake), solved no joint and moved
    // no body: the touching pairs, the joints and the poses are as they were.
    Deliver();
    return;
  }
  // Only a joint with a finite break force can break (Bullet disables it in the solve).
  for (std::size_t i = 0; breakableJoints > 0 && i < joints.size(); ++i) {
    JointState& j = *joints[i];
    if (j.constraint && !j.constraint->isEnabled()) {
      RemoveConstraint(j);
      j.broken = true;
      world.Destroy(static_cast<Component*>(j.component));
    }
  }
  WriteBack();
  ScanContacts();
  Deliver();
}

// ---- contacts and their hooks ----------------------------------------------------------------

ColliderState* SystemState::Resolve(const btCollisionObject* obj, int index) const {
  const ObjectTag* t = TagOf(obj);
  if (!t) return nullptr;
  if (t->collider) return t->collider;
  if (t->owner && t->owner->single) return t->owner->children.front();
  if (t->owner && index >= 0 && static_cast<std::size_t>(index) < t->owner->children.size())
    return t->owner->children[static_cast<std::size_t>(index)];
  return nullptr;
}

void SystemState::ScanContacts() {
  // A full scan after anything entered or left or a static collider moved; otherwise only the
  // manifolds Bullet looked at in the step (Dispatcher::looked) are, and the other pairs are carried
  // over as they were: no other manifold changed, and a pair whose manifold was released ended.
  // The hooks' order is the same either way: new pairs in the order of their keys.
  const bool full = contactsDirty;
  // A touching pair's manifold was looked at and has no point left, or was released.
  bool mayEnd = false;
  if (!full)
    for (const btPersistentManifold* m : dispatcher->released)
      if (std::binary_search(touchingManifolds.begin(), touchingManifolds.end(), m)) mayEnd = true;
  touches.clear();
  const auto add = [this](const btPersistentManifold* m, int order) {
    // One manifold per pair of colliders: compound children get their own.
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderState* c0 = Resolve(m->getBody0(), first.m_index0);
    ColliderState* c1 = Resolve(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1) return;
    const bool swap = c0->id > c1->id;
    Touch& t = touches.emplace_back();
    t.a = swap ? c1 : c0;
    t.b = swap ? c0 : c1;
    t.lo = t.a->id;
    t.hi = t.b->id;
    t.manifold = m;
    t.order = order;
    t.swap = swap;
  };
  if (full) {
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      if (m->getNumContacts() > 0) add(m, i);
    }
  } else {
    const btManifoldArray& looked = dispatcher->looked;
    for (int i = 0; i < looked.size(); ++i) {
      const btPersistentManifold* m = looked[i];
      if (m->getNumContacts() > 0)
        add(m, m->m_index1a);
      else if (std::binary_search(touchingManifolds.begin(), touchingManifolds.end(), m))
        mayEnd = true;
    }
  }
  // Pairs already touching only need their key: points and separations are read for new ones.
  // Ties (never seen: one manifold per pair) keep the manifolds' order.
  std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
    return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.order < y.order;
  });

  const auto byKey = [](const TouchingPair& p, const PairKey& k) { return p.key < k; };
  // Full: every pair touching after this step, in key order (`touches` is sorted). Incremental:
  // the pairs that began in it.
  std::vector<TouchingPair>& found = full ? nextTouching : liveTouching;
  found.clear();
  for (std::size_t i = 0; i < touches.size(); ++i) {
    const Touch& t = touches[i];
    if (i > 0 && touches[i - 1].lo == t.lo && touches[i - 1].hi == t.hi) continue;
    const PairKey key{t.lo, t.hi};
    const TouchingPair pair{key, t.manifold};
    const auto at = std::lower_bound(touching.begin(), touching.end(), key, byKey);
    if (at != touching.end() && at->key == key) {
      if (full) found.push_back(pair);
      continue;
    }
    const btPersistentManifold& m = *t.manifold;
    const int n = std::min(m.getNumContacts(), static_cast<int>(Collision::kMaxContacts));
    float minSeparation = m.getContactPoint(0).getDistance();
    for (int k = 1; k < n; ++k) minSeparation = std::min(minSeparation, m.getContactPoint(k).getDistance());
    if (minSeparation > kTouchSlop) continue;  // close, not touching yet
    found.push_back(pair);
    ContactEvent& e = events.emplace_back();
    e.a = Ref<Collider>(t.a->component);
    e.b = Ref<Collider>(t.b->component);
    e.trigger = t.a->tag.trigger || t.b->tag.trigger;
    e.velocityA = t.a->owner ? ToGlm(t.a->owner->preStepVelocity) : glm::vec3(0.0f);
    e.velocityB = t.b->owner ? ToGlm(t.b->owner->preStepVelocity) : glm::vec3(0.0f);
    e.count = static_cast<std::size_t>(n);
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m.getContactPoint(k);
      // Bullet's normal points from body 1 to body 0.
      const glm::vec3 normal = ToGlm(pt.m_normalWorldOnB);
      ContactPoint& cp = e.points[static_cast<std::size_t>(k)];
      cp.point = 0.5f * (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB()));
      cp.normal = t.swap ? -normal : normal;
      cp.separation = pt.getDistance();
    }
  }
  bool changed = full;
  if (!full && (mayEnd || !liveTouching.empty())) {
    // The pairs as they were, less those whose manifold was looked at or released and that were not
    // found again (ended), merged with the ones that began (both in key order).
    lookedManifolds.clear();
    for (int i = 0; i < dispatcher->looked.size(); ++i) lookedManifolds.push_back(dispatcher->looked[i]);
    lookedManifolds.insert(lookedManifolds.end(), dispatcher->released.begin(), dispatcher->released.end());
    std::sort(lookedManifolds.begin(), lookedManifolds.end());
    nextTouching.clear();
    std::size_t k = 0;
    for (const TouchingPair& old : touching) {
      TouchingPair kept = old;
      if (std::binary_search(lookedManifolds.begin(), lookedManifolds.end(), old.manifold)) {
        const auto at = std::lower_bound(touches.begin(), touches.end(), old.key, [](const Touch& t, const PairKey& key) {
          return PairKey{t.lo, t.hi} < key;
        });
        if (at == touches.end() || at->lo != old.key.lo || at->hi != old.key.hi) continue;
        kept.manifold = at->manifold;
      }
      while (k < liveTouching.size() && liveTouching[k].key < old.key) nextTouching.push_back(liveTouching[k++]);
      nextTouching.push_back(kept);
    }
    while (k < liveTouching.size()) nextTouching.push_back(liveTouching[k++]);
    changed = true;
  }
  if (changed) {
    touching.swap(nextTouching);
    touchingManifolds.clear();
    for (const TouchingPair& p : touching) touchingManifolds.push_back(p.manifold);
    std::sort(touchingManifolds.begin(), touchingManifolds.end());
  }
  dispatcher->released.clear();
  contactsDirty = false;
}

namespace {

// Calls `fn` on every active behaviour of the collider's object and of its body's object.
template <class Fn>
void ForReceivers(Collider& c, Fn&& fn) {
  SceneObject* own = c.object();
  RigidBody* body = c.attachedRigidBody();
  SceneObject* bodyObject = body ? body->object() : nullptr;
  const Ref<Collider> alive(&c);
  for (SceneObject* o : {bodyObject, own == bodyObject ? nullptr : own}) {
    if (!o || !alive) continue;
    const Ref<SceneObject> objectAlive(o);
    // Index loop: a hook may add components.
    for (std::size_t i = 0; objectAlive && alive && i < o->components().size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(o->components()[i].get());
      if (b && b->isActiveAndEnabled() && !b->destroyPending()) fn(*b);
    }
  }
}

}  // namespace

void SystemState::Deliver() {
  // Hooks may create or remove colliders (that waits for the next sync) but never scan contacts,
  // so the list is stable while it is walked.
  for (std::size_t i = 0; i < events.size(); ++i) {
    ContactEvent& e = events[i];
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a.get() : e.b.get();
      Collider* other = side == 0 ? e.b.get() : e.a.get();
      if (!self || !other) break;
      if (e.trigger) {
        ForReceivers(*self, [&](Behaviour& b) {
          if (Collider* o = side == 0 ? e.b.get() : e.a.get()) b.TriggerEntered(*o);
        });
        continue;
      }
      Collision c;
      c.collider = other;
      c.rigidBody = other->attachedRigidBody();
      c.object = other->object();
      c.thisCollider = self;
      c.relativeVelocity = side == 0 ? e.velocityA - e.velocityB : e.velocityB - e.velocityA;
      c.contactCount = e.count;
      for (std::size_t k = 0; k < e.count; ++k) {
        c.contactBuffer[k] = e.points[k];
        if (side == 1) c.contactBuffer[k].normal = -c.contactBuffer[k].normal;
      }
      ForReceivers(*self, [&](Behaviour& b) {
        if (e.a && e.b) b.CollisionStarted(c);
      });
    }
  }
  events.clear();
}

// ---- ray casts -------------------------------------------------------------------------------

namespace {

class RayCallback final : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const SystemState& s, const btVector3& from, const btVector3& to, float length, QueryTriggers triggers,
              std::vector<RaycastHit>* all)
      : sys_(s), from_(from), to_(to), length_(length), triggers_(triggers), all_(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const ObjectTag* t = obj ? TagOf(obj) : nullptr;
    return t && (triggers_ == QueryTriggers::Collide || !t->trigger);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Compound children report their index as the "triangle".
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* cs = sys_.Resolve(r.m_collisionObject, index);
    if (!cs) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    RaycastHit h;
    h.point = ToGlm(from_.lerp(to_, r.m_hitFraction));
    h.normal = ToGlm(n);
    h.distance = static_cast<float>(r.m_hitFraction) * length_;
    h.collider = cs->component;
    h.rigidBody = cs->owner ? cs->owner->component : nullptr;
    h.object = cs->component->object();
    if (all_) {
      all_->push_back(h);
      return m_closestHitFraction;
    }
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = h;
    return r.m_hitFraction;
  }

  RaycastHit best;

 private:
  const SystemState& sys_;
  btVector3 from_, to_;
  float length_;
  QueryTriggers triggers_;
  std::vector<RaycastHit>* all_;
};

}  // namespace

bool SystemState::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                          QueryTriggers triggers, RaycastHit* closest, std::vector<RaycastHit>* all) {
  const float len2 = glm::dot(direction, direction);
  if (!(len2 > 1e-12f) || !(maxDistance > 0.0f) || !std::isfinite(len2)) return false;
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
  Sync();
  const float length = std::min(maxDistance, kMaxRayLength);
  const glm::vec3 d = direction / std::sqrt(len2);
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + d * length);
  RayCallback cb(*this, from, to, length, triggers, all);
  dynamics->rayTest(from, to, cb);
  if (all) {
    std::sort(all->begin(), all->end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return !all->empty();
  }
  if (!cb.hasHit()) return false;
  *closest = cb.best;
  return true;
}

}  // namespace physics_detail

// ---- the public system -----------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world) : state_(std::make_unique<physics_detail::SystemState>(world)) {}

PhysicsSystem::~PhysicsSystem() = default;

glm::vec3 PhysicsSystem::gravity() const { return state_->gravity; }

void PhysicsSystem::SetGravity(const glm::vec3& g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Log::Error("physics: gravity must be finite");
    return;
  }
  state_->gravity = g;
  state_->dynamics->setGravity(physics_detail::ToBt(g));  // bodies that use gravity follow
  for (auto& b : state_->bodies)
    if (b->inWorld) {
      b->body->activate();
      state_->Wake(*b);
    }
}

bool PhysicsSystem::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& out,
                            QueryTriggers triggers) {
  return state_->Raycast(origin, direction, maxDistance, triggers, &out, nullptr);
}

std::size_t PhysicsSystem::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      std::vector<RaycastHit>& out, QueryTriggers triggers) {
  out.clear();
  state_->Raycast(origin, direction, maxDistance, triggers, nullptr, &out);
  return out.size();
}

std::size_t PhysicsSystem::simulatedBodyCount() const { return state_->writeOrder.size(); }

std::size_t PhysicsSystem::simulatedColliderCount() const {
  return static_cast<std::size_t>(std::count_if(state_->colliders.begin(), state_->colliders.end(),
                                                [](const auto& c) { return c->placed; }));
}

void PhysicsSystem::StepPhysics(World&, float stepSeconds) { state_->Step(stepSeconds); }

void PhysicsSystem::SceneUnloading(World&) {
  // The unloading scene's components take their simulation objects with them in their own Disabled
  // and Destroyed hooks, which run right after this; contact reports not yet delivered are dropped.
  state_->events.clear();
}

// ---- shorthands ------------------------------------------------------------------------------

namespace {
PhysicsSystem* CurrentSystem() {
  World* w = World::CurrentOrNull();
  return w ? w->FindSystem<PhysicsSystem>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& out,
                      QueryTriggers triggers) {
  PhysicsSystem* s = CurrentSystem();
  return s && s->Raycast(origin, direction, maxDistance, out, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  if (PhysicsSystem* s = CurrentSystem()) s->RaycastAll(origin, direction, maxDistance, out, triggers);
  return out;
}

glm::vec3 Physics::gravity() { return World::Current().GetSystem<PhysicsSystem>().gravity(); }

void Physics::SetGravity(const glm::vec3& g) { World::Current().GetSystem<PhysicsSystem>().SetGravity(g); }

}  // namespace eng
