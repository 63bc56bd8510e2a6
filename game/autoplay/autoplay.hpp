#pragma once
// The scripted player: plays one flight of the play scene through injected input, as a finger
// would: taps start-fly, presses the plane, drags it back, lets go, steers a little with the
// joystick during the launch and the flight, and waits for the result window.
//
//   Autoplay pilot(world);                       // the play scene is loaded (or loading)
//   runner.Run(0, [&] { if (pilot.AfterFrame()) world.Quit(); });
//   return pilot.succeeded() ? 0 : 1;
//
// Each published plane state and the final distance are reported through the output (standard
// output unless replaced). Main thread only; the world must outlive the player.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"
#include "game/autoplay/pilot.hpp"
#include "game/gameplay/plane_state_type.hpp"

class Plane;

class Autoplay : public Pilot {
 public:
  // Seconds of game time the whole flight may take before the player gives up.
  static constexpr double kTimeoutSeconds = 120.0;

  struct Options {
    // false: the joystick is never touched (the plane flies as launched).
    bool steer = true;
  };

  explicit Autoplay(eng::World& world, Output output = {});
  Autoplay(eng::World& world, Output output, Options options);
  ~Autoplay();

  // Call once after every frame: takes the script's next step. True once finished.
  bool AfterFrame();

  // Every state the plane published, in order.
  const std::vector<PlaneStateType>& states() const { return states_; }
  // The flight's distance (metres) when the result window opened.
  int distance() const { return distance_; }

 private:
  enum class Step {
    WaitForPlay,
    TapStart,
    WaitAttached,
    PressPlane,
    Drag,
    Release,
    WaitLaunched,
    SteerLaunch,
    WaitFlying,
    SteerFlight,
    WaitResult,
  };

  void OnStateChanged(PlaneStateType t);
  void Go(Step next);
  // Whether the plane has published Flying in this flight.
  bool Flew() const;
  // Presses, holds and lifts the joystick: `offset` pixels from its area's centre, reached over
  // a few frames, held until `holdSeconds` after the press.
  bool Steer(glm::vec2 offset, double holdSeconds);

  Options options_;
  Step step_ = Step::WaitForPlay;
  eng::Ref<Plane> plane_;
  glm::vec2 press_{0.0f};
  std::vector<PlaneStateType> states_;
  int distance_ = 0;
};
