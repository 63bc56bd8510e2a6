#pragma once
// Internal to eng_physics: the Bullet objects behind the physics components and the system that
// owns them. Included only by engine/physics/*.cpp; nothing outside sees Bullet.
//
// Sections: conversions, records (body, collider, joint), the system state.
//
// Invariants:
// - A body's btCompoundShape children are exactly BodyState::children, in the same order; child
//   index i of a contact point or ray hit names children[i]. A body in single mode has exactly one
//   child and every contact or hit on it names children[0].
// - A constraint is in the dynamics world only while both its bodies are; a body leaves the world
//   only after its constraints did.
// - agreedPose is the newest pose version of the whole scene at the last agreement (the end of a
//   sync that looked at every record, or of a write-back): every version up to it was written by the
//   simulation or already applied. seenPose is a record's own version at which the simulation agreed
//   with its object, from before that. A version above both (Unseen) means game code wrote the pose
//   (or reparented the object). While SceneObject::LatestPoseVersion() still equals agreedPose,
//   nothing was written and no record needs looking at.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/lock_constraint.hpp"
#include "engine/physics/physics.hpp"

namespace eng::physics_detail {

// ---- conversions ---------------------------------------------------------------------------

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) {
  return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z())};
}

// "<kind> on <object>" for messages; just the kind while the component has no object yet.
std::string Describe(const char* kind, const Component& c);

// 1 on free axes, 0 on frozen ones.
glm::vec3 LinearMask(RigidBodyConstraints c);
glm::vec3 AngularMask(RigidBodyConstraints c);

// ---- records -------------------------------------------------------------------------------

struct BodyState;
struct ColliderState;

// What a Bullet collision object stands for; its user pointer points here.
struct ObjectTag {
  BodyState* owner = nullptr;          // the body it moves with; null for a static collider
  ColliderState* collider = nullptr;   // single-collider objects; null for a body's compound
  bool dynamic = false;                // a non-kinematic body's compound
  bool moving = false;                 // belongs to a body
  bool trigger = false;
};

struct SystemState;

// Storage for the Bullet bodies of one system, in chunks: Bullet walks every body several times a
// step (sleeping ones included), and bodies side by side cost it fewer cache misses than bodies
// strewn among the other records. Freed slots are reused.
class BodyArena {
 public:
  BodyArena() = default;
  BodyArena(const BodyArena&) = delete;
  BodyArena& operator=(const BodyArena&) = delete;
  btRigidBody* Make(const btRigidBody::btRigidBodyConstructionInfo& info);
  void Free(btRigidBody* body) noexcept;

 private:
  struct alignas(btRigidBody) Slot {
    unsigned char bytes[sizeof(btRigidBody)];
  };
  static constexpr std::size_t kChunk = 64;
  std::vector<std::unique_ptr<Slot[]>> chunks_;
  std::vector<Slot*> free_;
};

struct BodyDeleter {
  BodyArena* arena = nullptr;
  void operator()(btRigidBody* body) const noexcept { arena->Free(body); }
};

// Told by Bullet after each step which bodies it simulated (it reports only awake ones), so the
// engine keeps its list of awake bodies without looking at the sleeping ones.
struct BodyMotion final : public btMotionState {
  BodyState* owner = nullptr;
  void getWorldTransform(btTransform& t) const override;
  void setWorldTransform(const btTransform& t) override;
};

struct BodyState {
  SystemState* system = nullptr;
  RigidBody* component = nullptr;
  std::unique_ptr<btCompoundShape> shape;
  std::unique_ptr<btRigidBody, BodyDeleter> body;
  ObjectTag tag;
  std::vector<ColliderState*> children;  // solid colliders, compound order
  std::vector<ColliderState*> triggers;  // trigger colliders that follow this body
  bool inWorld = false;
  // With one collider sitting at the body's origin the body uses that collider's shape directly,
  // which spares Bullet the compound's per-step work; otherwise it uses `shape`.
  bool single = false;
  bool massDirty = true;
  bool moved = false;  // a MovePosition/MoveRotation was applied for this step
  std::uint64_t seenPose = 0;
  int depth = 0;  // ancestors of its object; parents are written back before children
  btVector3 preStepVelocity{0, 0, 0};
  // Awake (or moved by hand) at the start of the last step; false once off the awake list.
  bool live = true;
  BodyMotion motion;
  // In SystemState::awake. A body leaves the list once it was found asleep, unmoved and without
  // forces at the start of two steps in a row (`quiet`): by then Bullet has also zeroed the
  // velocity it keeps while asleep, so preStepVelocity stays true while the body is off the list.
  bool listed = false;
  int quiet = 0;
  std::size_t order = 0;  // index in writeOrder
};

struct ColliderState {
  Collider* component = nullptr;
  std::uint64_t id = 0;  // the component's Object::id, never reused: keys contact pairs
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // static colliders and triggers
  ObjectTag tag;
  bool enabled = false;  // the component is active and wants to be simulated
  bool placed = false;
  bool shapeDirty = true;
  bool planeOnBodyLogged = false;
  BodyState* owner = nullptr;
  int childIndex = -1;       // in owner's compound; -1 for triggers and static colliders
  btTransform local;         // pose in its owner's frame (with center); world pose when static
  glm::vec3 scale{1.0f};     // the object's world scale the shape was built for
  float volume = 0.0f;       // m³, for the owner's inertia
  std::uint64_t seenPose = 0;
};

struct JointState {
  FixedJoint* component = nullptr;
  std::unique_ptr<LockConstraint> constraint;
  BodyState* a = nullptr;  // its object's body
  BodyState* b = nullptr;  // the connected body; null when held to the world
  bool enabled = false;
  bool dirty = true;
  bool broken = false;
  bool missingBodyLogged = false;
  bool breakable = false;  // its constraint is in the world with a finite break force
};

// A pair of colliders with contact points after a step; lo has the lower id.
struct Touch {
  std::uint64_t lo = 0, hi = 0;
  ColliderState* a = nullptr;  // lo
  ColliderState* b = nullptr;  // hi
  const btPersistentManifold* manifold = nullptr;
  int order = 0;      // the manifold's index in the dispatcher
  bool swap = false;  // a is the manifold's body 1
};

struct PairKey {
  std::uint64_t lo = 0, hi = 0;
  auto operator<=>(const PairKey&) const = default;
};

// A pair in contact after the last step, with the manifold that holds its points (only compared:
// it may have been released since, see Dispatcher::released).
struct TouchingPair {
  PairKey key;
  const btPersistentManifold* manifold = nullptr;
};

// A contact or overlap that began in the last step, waiting for delivery to the hooks.
struct ContactEvent {
  Ref<Collider> a, b;
  bool trigger = false;
  glm::vec3 velocityA{0.0f}, velocityB{0.0f};
  std::size_t count = 0;
  std::array<ContactPoint, Collision::kMaxContacts> points{};  // normals towards a
};

// Rejects pairs that can never report or push: parts of one body, and pairs with nothing dynamic
// unless a trigger on a body is involved.
//
// It also records the manifolds of every pair Bullet looked at in a step (a side awake): no other
// manifold can change in it. And it notes when a manifold goes away, which ends its pair unseen.
class Dispatcher final : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config);
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  void releaseManifold(btPersistentManifold* manifold) override;

  btManifoldArray looked;  // this step's, emptied before each step
  bool awakePair = false;  // the pair just dispatched has a side awake
  // Released since the last contact scan (their pairs ended; the addresses may be in use again).
  std::vector<const btPersistentManifold*> released;
};

// ---- the system state ------------------------------------------------------------------------

struct SystemState {
  explicit SystemState(World& world);
  ~SystemState();

  // Components call these from their hooks and setters.
  void EnableBody(RigidBody& rb);
  void DisableBody(RigidBody& rb);
  void DestroyBody(RigidBody& rb);
  void ConfigureBody(BodyState& b);  // flags, gravity, damping, factors, mass (in or out of the world)
  void ChooseMotionState(BodyState& b);  // after a change of kind or of whether it may sleep
  void ReinsertBody(BodyState& b);   // after a change of kind (kinematic) while simulated
  void UpdateMass(BodyState& b);
  void ChooseShape(BodyState& b);
  void EnableCollider(Collider& c);
  void DisableCollider(Collider& c);
  void DestroyCollider(Collider& c);
  void EnableJoint(FixedJoint& j);
  void DisableJoint(FixedJoint& j);
  void DestroyJoint(FixedJoint& j);
  BodyState* FindOwner(const SceneObject* object) const;
  // Puts the body on the list of bodies looked at every step; anything that may wake, move or push
  // a body between steps calls this.
  void Wake(BodyState& b);

  // Brings the simulation in line with the scene: colliders placed, joints built, poses written by
  // game code applied. Runs before every step and every ray cast.
  void Sync();
  // Places colliders added or changed since the last sync, so mass and inertia are current.
  void Settle();
  void Step(float dt);
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, QueryTriggers triggers,
               RaycastHit* closest, std::vector<RaycastHit>* all);

  void RebuildStructure();
  void Place(ColliderState& cs, BodyState* owner);
  void Unplace(ColliderState& cs);
  void BuildShape(ColliderState& cs);
  void ComputeLocal(ColliderState& cs, BodyState* owner);
  void SyncPoses();
  void FollowTriggers();
  void RebuildJoints();
  void DetachJointsOf(BodyState& b);
  void RemoveConstraint(JointState& j);
  void SortWriteOrder();
  bool Unseen(std::uint64_t version, std::uint64_t seen) const { return version > seen && version > agreedPose; }
  void SetBreakable(JointState& j, bool breakable) {
    if (j.breakable == breakable) return;
    j.breakable = breakable;
    if (breakable)
      ++breakableJoints;
    else
      --breakableJoints;
  }
  void WriteBack();
  void ScanContacts();
  void Deliver();
  ColliderState* Resolve(const btCollisionObject* obj, int index) const;

  World& world;
  BodyArena bodyArena;  // outlives the records that hold its bodies
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};

  std::vector<std::unique_ptr<BodyState>> bodies;       // registration order
  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<JointState>> joints;
  std::vector<BodyState*> writeOrder;  // simulated bodies, by depth
  // Bodies that may be awake, moved by hand or pushed (a superset of those): the only ones a step
  // looks at. Every other body in the world sleeps and keeps its pose, velocity and pairs.
  std::vector<BodyState*> awake;
  std::vector<BodyState*> writes;  // scratch of WriteBack
  bool structureDirty = false;
  bool jointsDirty = false;
  bool orderDirty = false;
  bool stepping = false;
  bool movesPending = false;  // a MovePosition/MoveRotation waits for the next sync
  std::uint64_t agreedPose = 0;
  std::size_t bodyTriggers = 0;  // trigger colliders that follow a body (all BodyState::triggers)
  // Something entered, left or was moved by hand since the last contact scan: its pairs may have
  // changed without waking a body.
  bool contactsDirty = true;
  std::size_t breakableJoints = 0;  // JointState::breakable ones
  float lastStep = World::kPhysicsStep;

  // Per-step scratch, kept between steps so a steady step allocates nothing.
  std::vector<Touch> touches;
  std::vector<TouchingPair> touching;  // pairs in contact after the last step, sorted by key
  std::vector<TouchingPair> nextTouching;
  std::vector<TouchingPair> liveTouching;  // pairs that began in an incremental scan
  std::vector<const btPersistentManifold*> touchingManifolds;  // of `touching`, sorted
  std::vector<const btPersistentManifold*> lookedManifolds;    // looked at or released, sorted
  std::vector<ContactEvent> events;
};

}  // namespace eng::physics_detail
