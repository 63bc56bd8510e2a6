// Cost of the physics in a flight: a 99 kg body with five 1 kg parts on fixed joints over a static
// ground, launched from (0, 2, 11) with (0, 0, 900) plus 50 along its forward axis, pushed every
// rendered frame by forward × s × 0.5 + up × s × 9.8 with s = max(120 − 50 t, 0), and launched again
// after its first ground contact later than 3 s into the flight (or after 30 s). 60 frames a second,
// physics at 50 Hz.
//
// BM_Flight reports simulated seconds per wall second, overall and by phase; BM_FlightHeap counts
// heap allocations per frame, split into steady frames and frames that relaunch.
//
// The fair variant of the same scene: sleeping off (RigidBody::SetCanSleep), the push applied once
// per physics step (from the step hook, with the step's own time), a relaunch at the first frame
// after 3 s once the plane or a part has touched the ground (else at 30 s), and the parts put back
// in place and stopped at every relaunch. Today's variant spends most of its frames with a sleeping
// body waiting for the 30 s relaunch, which flatters any engine.
//
// BM_EngineShare runs each variant twice in one process: through the engine (a world ticked at
// 60 frames a second) and as a bare Bullet world with the same bodies, shapes, masses, joints
// (the same constraint class), damping and solver settings, driven by the same flight written
// directly against Bullet (with the contact starts the flight needs). Blocks of one simulated second
// alternate between the two; each is timed by the thread's CPU clock. engine_share is the engine's
// time over the bare world's, minus one; same_trajectory is 1 when both end with the plane at the
// same pose, to the bit.
//
// BM_RestingBodies/N is BM_EngineShare's fair scene with N boxes resting on the ground beside the
// flight line (asleep after their first seconds, each touching the ground), in both worlds;
// BM_LooksOnlyObjects/N the fair scene with N objects that only show a mesh (no body, no collider)
// in the engine, headless, against the bare world without them.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/core.hpp"
#include "engine/physics/lock_constraint.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/render.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kStep = eng::World::kPhysicsStep;
const glm::vec3 kStart{0.0f, 2.0f, 11.0f};

// The engine's push at `t` seconds after the launch: forward and up, decaying to nothing at 2.4 s.
glm::vec3 Push(double t, const glm::vec3& forward, const glm::vec3& up) {
  const float s = std::max(120.0f - 50.0f * static_cast<float>(t), 0.0f);
  return forward * s * 0.5f + up * s * 9.8f;
}

class Flight;

// Tells the flight when one of the plane's parts touches the ground.
class PartContact : public eng::Behaviour {
 public:
  eng::Ref<Flight> flight;
  void CollisionStarted(const eng::Collision& c) override;
};

// The flight model: launch, the decaying push every frame, relaunch after landing (today's
// variant); or the fair variant (see the top of the file).
class Flight : public eng::Behaviour {
 public:
  eng::Ref<eng::RigidBody> body;
  eng::Ref<eng::SceneObject> ground;
  bool fair = false;
  double launchedAt = 0.0;
  long stepsSinceLaunch = 0;
  bool touchedGround = false;  // any ground contact in this flight
  bool landed = false;         // a ground contact later than 3 s into the flight
  bool relaunchedThisFrame = false;
  long flights = 0;
  std::vector<eng::RigidBody*> bodies;  // the body and its parts
  struct Placed {
    eng::SceneObject* object;
    glm::vec3 position;
    glm::quat rotation;
  };
  std::vector<Placed> parts;  // where the parts sit on the plane

  double SinceLaunch() const { return eng::GameTime() - launchedAt; }

  void Touched(const eng::Collision& c) {
    if (c.object != ground.get()) return;
    touchedGround = true;
    if (SinceLaunch() > 3.0) landed = true;
  }
  void CollisionStarted(const eng::Collision& c) override { Touched(c); }

  void Launch() {
    eng::SceneObject& o = *object();
    // Back on the slingshot: held still, position frozen, then the launch frees it.
    o.SetPosition(kStart);
    o.SetRotation(glm::quat(1, 0, 0, 0));
    if (fair)
      for (const Placed& p : parts) {
        p.object->SetLocalPosition(p.position);
        p.object->SetLocalRotation(p.rotation);
      }
    for (eng::RigidBody* rb : bodies) {
      rb->SetVelocity(glm::vec3(0.0f));
      rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    body->SetConstraints(eng::RigidBodyConstraints::FreezeRotation);
    body->AddForce({0, 0, 900}, eng::ForceMode::Impulse);
    body->AddForce(o.forward() * 50.0f, eng::ForceMode::Impulse);
    launchedAt = eng::GameTime();
    stepsSinceLaunch = 0;
    touchedGround = landed = false;
    ++flights;
  }

  void FirstFrame() override {
    bodies = object()->GetComponentsInChildren<eng::RigidBody>();
    for (eng::RigidBody* rb : bodies) {
      if (rb != body.get())
        parts.push_back({rb->object(), rb->object()->localPosition(), rb->object()->localRotation()});
      if (fair) rb->SetCanSleep(false);  // sleeping off
    }
    Launch();
  }

  void PhysicsStep() override {
    if (!fair) return;
    const eng::SceneObject& o = *object();
    body->AddForce(Push(static_cast<double>(stepsSinceLaunch) * kStep, o.forward(), o.up()));
    ++stepsSinceLaunch;
  }

  void Frame() override {
    relaunchedThisFrame = false;
    const double t = SinceLaunch();
    if (fair ? (touchedGround && t > 3.0) || t > 30.0 : landed || t > 30.0) {
      Launch();
      relaunchedThisFrame = true;
      return;
    }
    if (fair) return;
    const eng::SceneObject& o = *object();
    body->AddForce(Push(t, o.forward(), o.up()));
  }
};

void PartContact::CollisionStarted(const eng::Collision& c) {
  if (flight) flight->Touched(c);
}

struct Part {
  const char* name;
  glm::vec3 at;    // local, m
  glm::vec3 size;  // m
};

const Part kParts[] = {
    {"left wing", {-1.3f, 0.0f, 0.2f}, {2.0f, 0.1f, 0.8f}},
    {"right wing", {1.3f, 0.0f, 0.2f}, {2.0f, 0.1f, 0.8f}},
    {"tail", {0.0f, 0.1f, -1.3f}, {1.2f, 0.08f, 0.4f}},
    {"fin", {0.0f, 0.5f, -1.3f}, {0.08f, 0.5f, 0.4f}},
    {"propeller", {0.0f, 0.0f, 1.15f}, {0.8f, 0.8f, 0.1f}},
};
const glm::vec3 kPlaneSize{0.6f, 0.4f, 2.0f};
const glm::vec3 kGroundAt{0.0f, -0.5f, 900.0f};
const glm::vec3 kGroundSize{400.0f, 1.0f, 2000.0f};
const glm::vec3 kRestingSize{0.5f, 0.5f, 0.5f};

// Where resting box i of n stands: on the ground, in rows beside the flight line (x 40..190 m).
glm::vec3 RestingAt(int i, int n) {
  const int across = 25;
  const int rows = std::max(1, (n + across - 1) / across);
  const float dz = std::min(5.0f, 1900.0f / static_cast<float>(rows));
  return {40.0f + 6.0f * static_cast<float>(i % across), 0.5f * kRestingSize.y,
          -90.0f + dz * static_cast<float>(i / across)};
}

// N boxes resting on the ground, as bodies of their own (sleeping allowed).
void AddRestingBodies(int n) {
  for (int i = 0; i < n; ++i) {
    eng::SceneObject* o = eng::SceneObject::Create("resting");
    o->SetPosition(RestingAt(i, n));
    o->AddComponent<eng::RigidBody>(1.0f);
    o->AddComponent<eng::BoxCollider>(kRestingSize);
  }
}

// N objects that only show a box (the null backend draws nothing).
void AddLooksOnly(int n) {
  for (int i = 0; i < n; ++i) {
    eng::SceneObject* o = eng::SceneObject::Create("look");
    o->SetPosition(RestingAt(i, n));
    o->AddComponent<eng::MeshRenderer>();
  }
}

// Builds the comparison scene in the current world; returns the flight behaviour.
Flight* BuildScene(bool fair = false) {
  eng::SceneObject* ground = eng::SceneObject::Create("ground");
  ground->SetPosition(kGroundAt);
  ground->AddComponent<eng::BoxCollider>(kGroundSize);

  eng::SceneObject* plane = eng::SceneObject::Create("plane");
  plane->SetPosition(kStart);
  auto* body = plane->AddComponent<eng::RigidBody>(99.0f);
  plane->AddComponent<eng::BoxCollider>(kPlaneSize);
  auto* flight = plane->AddComponent<Flight>();
  flight->body = body;
  flight->ground = ground;
  flight->fair = fair;

  for (const Part& p : kParts) {
    eng::SceneObject* o = eng::SceneObject::Create(p.name, plane);
    o->SetLocalPosition(p.at);
    o->AddComponent<eng::RigidBody>(1.0f);
    o->AddComponent<eng::BoxCollider>(p.size);
    o->AddComponent<eng::FixedJoint>(body);
    o->AddComponent<PartContact>()->flight = flight;
  }
  return flight;
}

// The same flight as a bare Bullet world: what the engine's physics frame is compared with.
class BareFlight {
 public:
  explicit BareFlight(bool fair, int resting = 0) : fair_(fair) {
    broadphase_.m_deferedcollide = true;
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    world_.getSolverInfo().m_leastSquaresResidualThreshold = 1e-6f;

    // In the engine's order: the bodies enter the world as their components wake, the ground's
    // collider at the first step, the joints after it (the solver's results depend on the order).
    plane_ = MakeBody(kPlaneSize, 99.0f, kStart, &planeShape_);
    for (std::size_t i = 0; i < std::size(kParts); ++i) {
      partLocal_[i] = btTransform(btQuaternion::getIdentity(), Bt(kParts[i].at));
      parts_[i] = MakeBody(kParts[i].size, 1.0f, kStart + kParts[i].at, &partShapes_[i]);
    }
    // The engine's resting bodies enter after the plane's, before the ground's collider.
    restingShapes_.resize(static_cast<std::size_t>(resting));
    for (int i = 0; i < resting; ++i)
      resting_.push_back(MakeBody(kRestingSize, 1.0f, RestingAt(i, resting), &restingShapes_[static_cast<std::size_t>(i)], true));
    groundShape_ = std::make_unique<btBoxShape>(Bt(0.5f * kGroundSize));
    ground_.setCollisionShape(groundShape_.get());
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(kGroundAt)));
    ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground_.forceActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    for (std::size_t i = 0; i < std::size(kParts); ++i) {
      // The engine takes a joint's frame from where the two objects are when it first holds: the
      // part's world position less the plane's, in floats (not the part's exact local offset).
      const glm::vec3 held = (kStart + kParts[i].at) - kStart;
      joints_[i] = std::make_unique<eng::physics_detail::LockConstraint>(
          *parts_[i], *plane_, btTransform::getIdentity(), btTransform(btQuaternion::getIdentity(), Bt(held)));
      world_.addConstraint(joints_[i].get(), true);
    }
  }
  ~BareFlight() {
    for (auto& j : joints_) world_.removeConstraint(j.get());
    for (auto& b : parts_) world_.removeRigidBody(b.get());
    for (auto& b : resting_) world_.removeRigidBody(b.get());
    world_.removeRigidBody(plane_.get());
    world_.removeCollisionObject(&ground_);
  }

  // One frame of 1/60 s in the engine's order: the steps the accumulated time allows, then the
  // flight's per-frame logic. The engine's game clock is a sum of float deltas: so is this one.
  // Kept out of line so a profiler can count its instructions against World::Tick's.
  [[gnu::noinline]] void Frame() {
    time_ += static_cast<double>(kFrame);
    // As the engine's flight: launched from its first-frame hook, before the frame's steps.
    if (flights_ == 0) Launch();
    accumulator_ += kFrame;
    while (accumulator_ + 1e-6 >= kStep) {
      accumulator_ -= kStep;
      Step();
    }
    const double t = time_ - launchedAt_;
    if (fair_ ? (touchedGround_ && t > 3.0) || t > 30.0 : landed_ || t > 30.0) {
      Launch();
      return;
    }
    if (!fair_) pending_ += Push(t, Axis(2), Axis(1));
  }

  long flights() const { return flights_; }
  // The plane's pose, as the engine writes it back to its object.
  glm::vec3 PlanePosition() const {
    const btVector3& p = plane_->getWorldTransform().getOrigin();
    return {p.x(), p.y(), p.z()};
  }
  glm::quat PlaneRotation() const {
    const btQuaternion q = plane_->getWorldTransform().getRotation();
    return {q.w(), q.x(), q.y(), q.z()};
  }

 private:
  static btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
  glm::vec3 Axis(int i) const {
    const btVector3 a = plane_->getWorldTransform().getBasis().getColumn(i);
    return {a.x(), a.y(), a.z()};
  }

  std::unique_ptr<btRigidBody> MakeBody(const glm::vec3& size, float mass, const glm::vec3& at,
                                        std::unique_ptr<btBoxShape>* shape, bool canSleep = false) {
    *shape = std::make_unique<btBoxShape>(Bt(0.5f * size));
    btVector3 inertia;
    (*shape)->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape->get(), inertia);
    auto b = std::make_unique<btRigidBody>(info);
    b->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(at)));
    b->setInterpolationWorldTransform(b->getWorldTransform());
    b->setDamping(0.0f, 1.0f - std::exp(-0.05f));
    b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (fair_ && !canSleep) b->forceActivationState(DISABLE_DEACTIVATION);
    world_.addRigidBody(b.get());
    return b;
  }

  void Teleport(btRigidBody& b, const btTransform& t) {
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.activate(true);
    world_.updateSingleAabb(&b);
  }

  void Launch() {
    const btTransform start(btQuaternion::getIdentity(), Bt(kStart));
    const btTransform inverse = plane_->getWorldTransform().inverse();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      // Today's parts keep where they hang on the plane; the fair variant puts them back.
      const btTransform local = fair_ ? partLocal_[i] : inverse * parts_[i]->getWorldTransform();
      Teleport(*parts_[i], start * local);
    }
    Teleport(*plane_, start);
    plane_->setAngularFactor(0.0f);
    plane_->applyCentralImpulse(btVector3(0, 0, 900));
    plane_->applyCentralImpulse(Bt(Axis(2) * 50.0f));
    pending_ = glm::vec3(0.0f);
    launchedAt_ = time_;
    steps_ = 0;
    touchedGround_ = landed_ = false;
    touching_.fill(false);
    ++flights_;
  }

  void Step() {
    if (fair_) {
      pending_ = Push(static_cast<double>(steps_) * kStep, Axis(2), Axis(1));
      ++steps_;
    }
    if (pending_ != glm::vec3(0.0f)) {
      plane_->applyCentralForce(Bt(pending_));
      plane_->activate();
    }
    pending_ = glm::vec3(0.0f);
    world_.stepSimulation(kStep, 0, kStep);
    // Contact starts with the ground, as the flight hears them.
    std::array<bool, 6> now{};
    const int n = dispatcher_.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btCollisionObject* other = m->getBody0() == &ground_ ? m->getBody1()
                                       : m->getBody1() == &ground_ ? m->getBody0()
                                                                   : nullptr;
      if (!other) continue;
      btScalar closest = m->getContactPoint(0).getDistance();
      for (int k = 1; k < m->getNumContacts(); ++k) closest = std::min(closest, m->getContactPoint(k).getDistance());
      const std::size_t who = other == plane_.get() ? 0 : 1 + static_cast<std::size_t>(std::find_if(
                                                                   parts_.begin(), parts_.end(),
                                                                   [other](const auto& p) { return p.get() == other; }) -
                                                               parts_.begin());
      if (who < now.size() && (touching_[who] || closest <= 0.005f)) now[who] = true;
    }
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i] && !touching_[i]) {
        touchedGround_ = true;
        if (time_ - launchedAt_ > 3.0) landed_ = true;
      }
    touching_ = now;
  }

  bool fair_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::unique_ptr<btBoxShape> groundShape_, planeShape_;
  std::array<std::unique_ptr<btBoxShape>, 5> partShapes_;
  btCollisionObject ground_;
  std::unique_ptr<btRigidBody> plane_;
  std::array<std::unique_ptr<btRigidBody>, 5> parts_;
  std::vector<std::unique_ptr<btBoxShape>> restingShapes_;
  std::vector<std::unique_ptr<btRigidBody>> resting_;
  std::array<btTransform, 5> partLocal_;
  std::array<std::unique_ptr<eng::physics_detail::LockConstraint>, 5> joints_;
  double time_ = 0.0, launchedAt_ = 0.0, accumulator_ = 0.0;
  long steps_ = 0, flights_ = 0;
  glm::vec3 pending_{0.0f};
  bool touchedGround_ = false, landed_ = false;
  std::array<bool, 6> touching_{};
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One iteration: one simulated second through the engine, then the same through the bare world.
// `resting` boxes rest in both; `looks` looks-only objects are in the engine's world only.
void RunEngineShare(benchmark::State& state, bool fair, int resting, int looks) {
  eng::Log::SetStderrEnabled(false);
  eng::World world;
  Flight* flight = BuildScene(fair);
  AddRestingBodies(resting);
  AddLooksOnly(looks);
  BareFlight bare(fair, resting);
  for (int i = 0; i < 600; ++i) {  // both at their working size
    world.Tick(kFrame);
    bare.Frame();
  }
  const long engineFlights = flight->flights, bareFlights = bare.flights();
  std::vector<double> engineBlocks, bareBlocks;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    for (int i = 0; i < 60; ++i) world.Tick(kFrame);
    double t1 = ThreadSeconds();
    for (int i = 0; i < 60; ++i) bare.Frame();
    double t2 = ThreadSeconds();
    engineBlocks.push_back(t1 - t0);
    bareBlocks.push_back(t2 - t1);
  }
  auto total = [](const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
  };
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double n = static_cast<double>(engineBlocks.size());
  const double engineTotal = total(engineBlocks), bareTotal = total(bareBlocks);
  state.counters["engine_us_per_sim_s"] = benchmark::Counter(n > 0 ? 1e6 * engineTotal / n : 0.0);
  state.counters["bare_us_per_sim_s"] = benchmark::Counter(n > 0 ? 1e6 * bareTotal / n : 0.0);
  state.counters["engine_share"] = benchmark::Counter(bareTotal > 0 ? engineTotal / bareTotal - 1.0 : 0.0);
  const double bareMedian = median(bareBlocks);
  state.counters["engine_share_median"] =
      benchmark::Counter(bareMedian > 0 ? median(engineBlocks) / bareMedian - 1.0 : 0.0);
  state.counters["engine_flights"] = benchmark::Counter(static_cast<double>(flight->flights - engineFlights));
  state.counters["bare_flights"] = benchmark::Counter(static_cast<double>(bare.flights() - bareFlights));
  // 1 when both flew the same trajectory to the bit: the plane ends at the same pose in both.
  const eng::SceneObject& plane = *flight->object();
  state.counters["same_trajectory"] = benchmark::Counter(
      plane.position() == bare.PlanePosition() && plane.rotation() == bare.PlaneRotation() &&
              flight->flights == bare.flights()
          ? 1.0
          : 0.0);
}

// state.range(0): 0 today's variant, 1 the fair one.
void BM_EngineShare(benchmark::State& state) { RunEngineShare(state, state.range(0) != 0, 0, 0); }
// state.range(0): resting bodies beside the fair scene.
void BM_RestingBodies(benchmark::State& state) { RunEngineShare(state, true, static_cast<int>(state.range(0)), 0); }
// state.range(0): looks-only objects beside the fair scene (engine only).
void BM_LooksOnlyObjects(benchmark::State& state) { RunEngineShare(state, true, 0, static_cast<int>(state.range(0))); }

// Also splits the wall time by phase: airborne (before the flight's first ground contact), on the
// ground while awake, and at rest (asleep, waiting for the 30 s relaunch).
// state.range(0): 0 today's variant, 1 the fair one.
void BM_Flight(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  eng::World world;
  Flight* flight = BuildScene(state.range(0) != 0);
  for (int i = 0; i < 600; ++i) world.Tick(kFrame);  // a first flight: buffers at their working size
  const long flightsBefore = flight->flights;
  using Clock = std::chrono::steady_clock;
  double phaseWall[3] = {0, 0, 0};
  long phaseFrames[3] = {0, 0, 0};
  long frames = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    const int phase = !flight->touchedGround ? 0 : flight->body->IsSleeping() ? 2 : 1;
    const auto before = Clock::now();
    world.Tick(kFrame);
    phaseWall[phase] += std::chrono::duration<double>(Clock::now() - before).count();
    ++phaseFrames[phase];
    ++frames;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  auto rate = [](long n, double seconds) { return seconds > 0 ? n * static_cast<double>(kFrame) / seconds : 0.0; };
  state.counters["sim_s_per_wall_s"] = benchmark::Counter(rate(frames, wall));
  state.counters["airborne_sim_s_per_wall_s"] = benchmark::Counter(rate(phaseFrames[0], phaseWall[0]));
  state.counters["grounded_sim_s_per_wall_s"] = benchmark::Counter(rate(phaseFrames[1], phaseWall[1]));
  state.counters["resting_sim_s_per_wall_s"] = benchmark::Counter(rate(phaseFrames[2], phaseWall[2]));
  state.counters["resting_share"] = benchmark::Counter(frames ? static_cast<double>(phaseFrames[2]) / frames : 0.0);
  state.counters["flights"] = benchmark::Counter(static_cast<double>(flight->flights - flightsBefore));
}

void BM_FlightHeap(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  eng::World world;
  Flight* flight = BuildScene(state.range(0) != 0);
  for (int i = 0; i < 600; ++i) world.Tick(kFrame);
  long steadyFrames = 0, steadyAllocs = 0, relaunchFrames = 0, relaunchAllocs = 0;
  for (auto _ : state) {
    const long before = bench::HeapAllocations();
    world.Tick(kFrame);
    const long used = bench::HeapAllocations() - before;
    if (flight->relaunchedThisFrame) {
      ++relaunchFrames;
      relaunchAllocs += used;
    } else {
      ++steadyFrames;
      steadyAllocs += used;
    }
  }
  auto perFrame = [](long allocs, long frames) { return frames ? static_cast<double>(allocs) / frames : 0.0; };
  state.counters["allocs_per_steady_frame"] = benchmark::Counter(perFrame(steadyAllocs, steadyFrames));
  state.counters["allocs_per_relaunch_frame"] = benchmark::Counter(perFrame(relaunchAllocs, relaunchFrames));
  state.counters["steady_frames"] = benchmark::Counter(static_cast<double>(steadyFrames));
}

}  // namespace

BENCHMARK(BM_Flight)->ArgName("fair")->Arg(0)->Arg(1)->MinTime(2.0);
BENCHMARK(BM_FlightHeap)->ArgName("fair")->Arg(0)->Arg(1)->MinTime(2.0);
BENCHMARK(BM_EngineShare)->ArgName("fair")->Arg(0)->Arg(1)->Iterations(600);
BENCHMARK(BM_RestingBodies)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(60);
BENCHMARK(BM_LooksOnlyObjects)->Arg(1000)->Arg(10000)->Iterations(60);
BENCHMARK_MAIN();
