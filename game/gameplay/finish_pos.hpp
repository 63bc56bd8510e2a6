#pragma once
// The finish line: a trigger across the flight path. The plane passing it gets a native advert and
// a congratulation prompt with a restart and a return to the menu; the flight goes on behind it.
// Once per play scene: the plane's several colliders, a re-entry or a wreck sliding through do not
// raise it again.
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

class FinishPos : public eng::Behaviour {
 public:
  void TriggerEntered(eng::Collider& other) override;
  bool reached() const { return reached_; }

 private:
  bool reached_ = false;
};
