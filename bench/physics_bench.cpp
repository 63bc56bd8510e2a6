// Cost of the physics in a flight: a 99 kg body with five 1 kg parts on fixed joints over a static
// ground, launched from (0, 2, 11) with (0, 0, 900) plus 50 along its forward axis, pushed every
// rendered frame by forward × s × 0.5 + up × s × 9.8 with s = max(120 − 50 t, 0), and launched again
// after its first ground contact later than 3 s into the flight (or after 30 s). 60 frames a second,
// physics at 50 Hz.
//
// BM_Flight reports simulated seconds per wall second, overall and by phase; BM_FlightHeap counts
// heap allocations per frame, split into steady frames and frames that relaunch.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const glm::vec3 kStart{0.0f, 2.0f, 11.0f};

class Flight;

// Tells the flight when one of the plane's parts touches the ground.
class PartContact : public eng::Behaviour {
 public:
  eng::Ref<Flight> flight;
  void CollisionStarted(const eng::Collision& c) override;
};

// The flight model: launch, the decaying push every frame, relaunch after landing.
class Flight : public eng::Behaviour {
 public:
  eng::Ref<eng::RigidBody> body;
  eng::Ref<eng::SceneObject> ground;
  double launchedAt = 0.0;
  bool touchedGround = false;  // any ground contact in this flight
  bool landed = false;         // a ground contact later than 3 s into the flight
  bool relaunchedThisFrame = false;
  long flights = 0;
  std::vector<eng::RigidBody*> bodies;  // the body and its parts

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
    for (eng::RigidBody* rb : bodies) {
      rb->SetVelocity(glm::vec3(0.0f));
      rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    body->SetConstraints(eng::RigidBodyConstraints::FreezeRotation);
    body->AddForce({0, 0, 900}, eng::ForceMode::Impulse);
    body->AddForce(o.forward() * 50.0f, eng::ForceMode::Impulse);
    launchedAt = eng::GameTime();
    touchedGround = landed = false;
    ++flights;
  }

  void FirstFrame() override {
    bodies = object()->GetComponentsInChildren<eng::RigidBody>();
    Launch();
  }

  void Frame() override {
    relaunchedThisFrame = false;
    const double t = SinceLaunch();
    if (landed || t > 30.0) {
      Launch();
      relaunchedThisFrame = true;
      return;
    }
    const float s = std::max(120.0f - 50.0f * static_cast<float>(t), 0.0f);
    const eng::SceneObject& o = *object();
    body->AddForce(o.forward() * s * 0.5f + o.up() * s * 9.8f);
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

// Builds the comparison scene in the current world; returns the flight behaviour.
Flight* BuildScene() {
  eng::SceneObject* ground = eng::SceneObject::Create("ground");
  ground->SetPosition({0.0f, -0.5f, 900.0f});
  ground->AddComponent<eng::BoxCollider>(glm::vec3(400.0f, 1.0f, 2000.0f));

  eng::SceneObject* plane = eng::SceneObject::Create("plane");
  plane->SetPosition(kStart);
  auto* body = plane->AddComponent<eng::RigidBody>(99.0f);
  plane->AddComponent<eng::BoxCollider>(glm::vec3(0.6f, 0.4f, 2.0f));
  auto* flight = plane->AddComponent<Flight>();
  flight->body = body;
  flight->ground = ground;

  const Part parts[] = {
      {"left wing", {-1.3f, 0.0f, 0.2f}, {2.0f, 0.1f, 0.8f}},
      {"right wing", {1.3f, 0.0f, 0.2f}, {2.0f, 0.1f, 0.8f}},
      {"tail", {0.0f, 0.1f, -1.3f}, {1.2f, 0.08f, 0.4f}},
      {"fin", {0.0f, 0.5f, -1.3f}, {0.08f, 0.5f, 0.4f}},
      {"propeller", {0.0f, 0.0f, 1.15f}, {0.8f, 0.8f, 0.1f}},
  };
  for (const Part& p : parts) {
    eng::SceneObject* o = eng::SceneObject::Create(p.name, plane);
    o->SetLocalPosition(p.at);
    o->AddComponent<eng::RigidBody>(1.0f);
    o->AddComponent<eng::BoxCollider>(p.size);
    o->AddComponent<eng::FixedJoint>(body);
    o->AddComponent<PartContact>()->flight = flight;
  }
  return flight;
}

// Also splits the wall time by phase: airborne (before the flight's first ground contact), on the
// ground while awake, and at rest (asleep, waiting for the 30 s relaunch).
void BM_Flight(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  eng::World world;
  Flight* flight = BuildScene();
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
  Flight* flight = BuildScene();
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

BENCHMARK(BM_Flight)->MinTime(2.0);
BENCHMARK(BM_FlightHeap)->MinTime(2.0);
BENCHMARK_MAIN();
