#pragma once
// What the scripted players share: one output for their lines, a step clock on game time, one
// finger that presses through injected input as a player's would, and an end reached once,
// succeeded or failed. Each player keeps its own script (its steps) and calls these after every
// frame:
//
//   if (!HeldFor(ActiveObject(kButtonName) != nullptr, 0.6)) break;  // on screen and still
//   Press(kButtonName);                                             // finger down on its centre
//   ...                                                             // next frame: Lift()
//
// Main thread only; the world must outlive the player.
#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/core.hpp"

class Pilot {
 public:
  using Output = std::function<void(std::string_view line)>;

  Pilot(const Pilot&) = delete;
  Pilot& operator=(const Pilot&) = delete;

  bool finished() const { return outcome_ != Outcome::Running; }
  bool succeeded() const { return outcome_ == Outcome::Succeeded; }
  // Why the player stopped short; empty on success and while it runs.
  const std::string& failure() const { return failure_; }

 protected:
  // An empty output prints each line to standard output.
  Pilot(eng::World& world, Output output);
  ~Pilot() = default;

  eng::World& world() const { return world_; }
  const Output& output() const { return output_; }
  void Say(std::string_view line) const { output_(line); }

  // Ends the script. Fail says why ("autoplay: failed: ...") and lifts every finger.
  void Succeed();
  void Fail(std::string why);

  // Game seconds since the player was made.
  double SinceStart() const;
  // The step clock: game seconds and frames counted (CountFrame) since the step began.
  void RestartStep();
  double SinceStep() const;
  int stepFrames() const { return stepFrames_; }
  void CountFrame() { ++stepFrames_; }
  // Whether `condition` has held for `seconds`: each frame it does not hold restarts the step clock
  // (an animation is over once what it moves has sat still a moment).
  bool HeldFor(bool condition, double seconds);

  bool InScene(std::string_view sceneName) const;
  // The named object when it is active in the hierarchy, else null.
  eng::SceneObject* ActiveObject(const char* name) const;
  // The centre of the object's rectangle on screen (pixels); the origin when it has none.
  static glm::vec2 ScreenCentre(const eng::SceneObject& o);

  // The finger (one for every player: they take turns).
  void Touch(glm::vec2 at);
  void MoveTo(glm::vec2 at);
  // Lifts the finger when it is down.
  void Lift();
  bool touching() const { return touching_; }
  // Finger down on the centre of the named object when it is active and has a rectangle (false
  // when it is not there).
  bool Press(const char* name);

 private:
  enum class Outcome { Running, Succeeded, Failed };

  eng::World& world_;
  Output output_;
  Outcome outcome_ = Outcome::Running;
  std::string failure_;
  double start_ = 0.0;
  double stepStart_ = 0.0;
  int stepFrames_ = 0;
  bool touching_ = false;
};
