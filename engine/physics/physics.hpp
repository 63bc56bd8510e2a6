#pragma once
// Rigid-body physics: bodies, colliders, triggers, fixed joints, gravity, contact hooks and ray casts.
//
// Units: metres, kilograms, seconds, newtons; angular velocity in radians per second, world axes.
// All of it runs on the main thread. The physics system steps once per fixed step of the world
// (World::kPhysicsStep), after the behaviours' PhysicsStep hooks, and then writes the poses of the
// simulated bodies back to their scene objects. Writing an object's pose from game code moves its
// body before the next step (a teleport: velocity is kept).
//
// Ownership: components describe what is simulated; the PhysicsSystem of the world owns the
// simulation objects made for them. A component registers when it is first enabled, leaves the
// simulation while its object is inactive, and releases everything when destroyed. Copies (templates,
// instantiation) carry the settings, never the simulation state: a copy registers on its own.
//
// Compound bodies: a collider belongs to the nearest RigidBody on its own object or an ancestor; a
// collider with no body above it is static. A child object with its own RigidBody is a separate body.
//
// Contact hooks: when two colliders start touching, every active behaviour on the collider's object
// receives Behaviour::CollisionStarted (or TriggerEntered when either collider is a trigger), and so
// does every active behaviour on the object of the body the collider belongs to, if that is another
// object. Both colliders' sides are told, lower creation order first. A pair that stays in contact
// is not reported again until it has separated. Hooks run inside the physics step, after the poses
// were written back; they may change anything (changes to colliders and bodies take effect at the
// next step).
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.hpp"
#include "engine/core/world.hpp"

namespace eng {

class RigidBody;
class PhysicsSystem;

namespace physics_detail {
struct BodyState;
struct ColliderState;
struct JointState;
struct SystemState;
}  // namespace physics_detail

// How AddForce and AddTorque values are read.
enum class ForceMode : std::uint8_t {
  Force,           // continuous, N (N·m for torque): added up and applied by the next physics step
  Acceleration,    // continuous, m/s² (rad/s²), mass ignored: applied by the next physics step
  Impulse,         // N·s (N·m·s): changes the velocity at once
  VelocityChange,  // m/s (rad/s), mass ignored: changes the velocity at once
};

// Per-axis freezes of a body's motion, world axes. A frozen axis keeps zero velocity.
enum class RigidBodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 0,
  FreezePositionY = 1u << 1,
  FreezePositionZ = 1u << 2,
  FreezeRotationX = 1u << 3,
  FreezeRotationY = 1u << 4,
  FreezeRotationZ = 1u << 5,
  FreezePosition = (1u << 0) | (1u << 1) | (1u << 2),
  FreezeRotation = (1u << 3) | (1u << 4) | (1u << 5),
  FreezeAll = (1u << 6) - 1,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidBodyConstraints operator&(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidBodyConstraints operator~(RigidBodyConstraints a) {
  return static_cast<RigidBodyConstraints>(~static_cast<std::uint32_t>(a) &
                                           static_cast<std::uint32_t>(RigidBodyConstraints::FreezeAll));
}
// True when every flag of `flags` is set in `set`.
constexpr bool HasConstraints(RigidBodyConstraints set, RigidBodyConstraints flags) {
  return (set & flags) == flags;
}

// Whether ray casts report trigger colliders.
enum class QueryTriggers : std::uint8_t { Ignore, Collide };

// One point of a contact, world space.
struct ContactPoint {
  glm::vec3 point{0.0f};   // midway between the two surfaces
  glm::vec3 normal{0.0f};  // unit, from the other collider towards the receiving one
  float separation = 0.0f; // m, negative while the surfaces overlap
};

// What a behaviour receives when one of its colliders starts touching another.
// The pointers are valid for the duration of the hook only.
struct Collision {
  static constexpr std::size_t kMaxContacts = 4;

  Collider* collider = nullptr;      // the other collider
  RigidBody* rigidBody = nullptr;    // the other collider's body; null for a static collider
  SceneObject* object = nullptr;     // the other collider's object
  Collider* thisCollider = nullptr;  // the receiving side's collider
  // Velocity of the receiving side's body minus the other's (m/s), before the step that brought
  // them together; a static side counts as resting.
  glm::vec3 relativeVelocity{0.0f};
  std::array<ContactPoint, kMaxContacts> contactBuffer{};
  std::size_t contactCount = 0;

  std::span<const ContactPoint> contacts() const { return {contactBuffer.data(), contactCount}; }
};

// The nearest collider along a ray.
struct RaycastHit {
  glm::vec3 point{0.0f};           // world space
  glm::vec3 normal{0.0f};          // surface normal at the point, unit
  float distance = 0.0f;           // m from the ray's origin
  Collider* collider = nullptr;
  RigidBody* rigidBody = nullptr;  // null for a static collider
  SceneObject* object = nullptr;   // the collider's object
};

// ---- colliders -------------------------------------------------------------------------------

enum class ColliderShape : std::uint8_t { Box, Sphere, Plane };

// Base of every collider. Sizes are in the object's local units and follow its world scale.
class Collider : public Component {
 public:
  Collider(const Collider& other);
  ~Collider() override;

  ColliderShape shape() const { return shape_; }
  // A trigger reports overlaps (TriggerEntered) and never pushes anything.
  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape from its object's origin, local space (m before scaling).
  const glm::vec3& center() const { return center_; }
  void SetCenter(const glm::vec3& center);
  // The body this collider moves with, or null when it is static (or not yet simulated).
  RigidBody* attachedRigidBody() const;

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  // Tells the simulation that the shape's dimensions changed.
  void ShapeChanged();

  void Created() override;
  void Enabled() override;
  void Disabled() override;
  void Destroyed() override;

 private:
  friend class PhysicsSystem;
  friend struct physics_detail::SystemState;
  ColliderShape shape_;
  bool trigger_ = false;
  glm::vec3 center_{0.0f};
  PhysicsSystem* system_ = nullptr;
  physics_detail::ColliderState* state_ = nullptr;
};

// A box of `size` (full edge lengths, m), centred on `center`.
class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}
  explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
  BoxCollider(const BoxCollider&) = default;

  const glm::vec3& size() const { return size_; }
  void SetSize(const glm::vec3& size);

 private:
  glm::vec3 size_{1.0f};
};

// A sphere of `radius` (m), centred on `center`; scaled by the largest axis of the object's scale.
class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0f));
  SphereCollider(const SphereCollider&) = default;

  float radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

// An endless flat ground through its object's origin (plus `center`), facing the object's up axis.
// Static only: on an object that belongs to a rigid body it is left out of the simulation (logged).
class PlaneCollider final : public Collider {
 public:
  PlaneCollider() : Collider(ColliderShape::Plane) {}
  PlaneCollider(const PlaneCollider&) = default;
};

// ---- rigid body ------------------------------------------------------------------------------

// A simulated body. Its origin (and centre of mass) is its object's origin; its shape is every
// collider that belongs to it (see the file comment). Mass is spread over the colliders by volume
// for the inertia.
class RigidBody final : public Component {
 public:
  RigidBody() = default;
  explicit RigidBody(float massKg);  // an invalid mass is refused (logged) and 1 kg kept
  RigidBody(const RigidBody& other);  // settings only; the copy starts at rest
  ~RigidBody() override;

  // kg, above 0; recomputes the inertia.
  float mass() const { return mass_; }
  void SetMass(float kg);
  // Linear and angular drag, 1/s: velocity decays as exp(-drag · t).
  float drag() const { return drag_; }
  void SetDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float perSecond);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // A kinematic body follows its object's pose (set by game code or MovePosition), pushes dynamic
  // bodies and is never pushed; forces do not act on it.
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  RigidBodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidBodyConstraints constraints);

  // m/s, world space.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  // rad/s, world axes.
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);
  // The body's pose: its object's world pose.
  glm::vec3 position() const;
  glm::quat rotation() const;

  // World-space force; see ForceMode for when it acts.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // Force in the body's own axes (right, up, forward).
  void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // Force applied at a world point: also turns the body about its origin.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode = ForceMode::Force);
  // World-axes torque.
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `position`: strength `force` at the centre, falling linearly to zero
  // at `radius` (radius 0: no fall-off); nothing beyond the radius. The direction is taken from a
  // point `upwardsModifier` metres below `position`, which lifts what it pushes. A body exactly at
  // the centre gets no push (there is no direction).
  void AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);
  // Places the body at the next physics step (its object follows). A kinematic body sweeps there,
  // so it pushes what is in the way; a dynamic one is moved there keeping its velocity.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  // A sleeping body is not simulated until something wakes it (a force, a contact, a pose write).
  void Sleep();
  void WakeUp();
  bool IsSleeping() const;
  // Whether the body falls asleep when it comes to rest (default true). One that may not sleep is
  // simulated every step, wakes up if asleep, and ignores Sleep().
  bool canSleep() const { return canSleep_; }
  void SetCanSleep(bool canSleep);

 protected:
  void Created() override;
  void Enabled() override;
  void Disabled() override;
  void Destroyed() override;

 private:
  friend class PhysicsSystem;
  friend struct physics_detail::SystemState;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  bool canSleep_ = true;
  RigidBodyConstraints constraints_ = RigidBodyConstraints::None;
  // Kept here while the body is not simulated (before its first enable, while inactive).
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  // Continuous forces since the last step: force (N), acceleration (m/s²), torque (N·m), angular
  // acceleration (rad/s²); world space.
  glm::vec3 force_{0.0f};
  glm::vec3 acceleration_{0.0f};
  glm::vec3 torque_{0.0f};
  glm::vec3 angularAcceleration_{0.0f};
  // Torque impulses (N·m·s) given before the body is first simulated; applied when it is.
  glm::vec3 angularImpulse_{0.0f};
  bool forcesPending_ = false;  // one of the four above is not zero
  bool hasMoveTarget_ = false;
  glm::vec3 movePosition_{0.0f};
  glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  PhysicsSystem* system_ = nullptr;
  physics_detail::BodyState* state_ = nullptr;
};

// ---- joints ----------------------------------------------------------------------------------

// Holds its object's body fixed relative to `connectedBody` (or to the world when there is none),
// in the relative pose they had when the joint first took hold. The two bodies do not collide with
// each other. Destroying the component releases them.
class FixedJoint final : public Component {
 public:
  FixedJoint() = default;
  explicit FixedJoint(RigidBody* connected) : connected_(connected) {}
  FixedJoint(const FixedJoint& other);
  ~FixedJoint() override;

  RigidBody* connectedBody() const { return connected_.get(); }
  void SetConnectedBody(RigidBody* body);
  // N; the joint is destroyed when a step needs more than this to hold it. Infinity: never.
  float breakForce() const { return breakForce_; }
  void SetBreakForce(float newtons);
  // Whether the joint currently holds its bodies together in the simulation.
  bool isHolding() const;

 protected:
  void Created() override;
  void Enabled() override;
  void Disabled() override;
  void Destroyed() override;

 private:
  friend class PhysicsSystem;
  friend struct physics_detail::SystemState;
  Ref<RigidBody> connected_;
  float breakForce_ = std::numeric_limits<float>::infinity();
  // Pose of this body in the connected body's frame (or the world's), taken when it first held.
  bool hasFrame_ = false;
  bool frameInWorld_ = false;
  glm::vec3 framePosition_{0.0f};
  glm::quat frameRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  PhysicsSystem* system_ = nullptr;
  physics_detail::JointState* state_ = nullptr;
};

// ---- the system ------------------------------------------------------------------------------

// The world's physics simulation. Made by world.GetSystem<PhysicsSystem>() on first use (the
// components do this when created). Deterministic: the same scene and inputs give the same motion.
class PhysicsSystem final : public System {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;
  PhysicsSystem(const PhysicsSystem&) = delete;
  PhysicsSystem& operator=(const PhysicsSystem&) = delete;

  // m/s², default (0, -9.81, 0).
  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);

  // The nearest collider hit by the ray within `maxDistance` (m); `direction` need not be unit.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& out,
               QueryTriggers triggers = QueryTriggers::Ignore);
  // Every collider hit, nearest first, written into `out` (cleared first); returns the count.
  std::size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                         std::vector<RaycastHit>& out, QueryTriggers triggers = QueryTriggers::Ignore);

  // Bodies and colliders taking part in the simulation now (inactive ones are out).
  std::size_t simulatedBodyCount() const;
  std::size_t simulatedColliderCount() const;

  void StepPhysics(World& world, float stepSeconds) override;
  void SceneUnloading(World& world) override;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class FixedJoint;
  std::unique_ptr<physics_detail::SystemState> state_;
};

// Shorthands on the current world's physics system.
class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& out,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& out) {
    return Raycast(origin, direction, kInfinity, out);
  }
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = kInfinity,
                                            QueryTriggers triggers = QueryTriggers::Ignore);
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
};

}  // namespace eng
