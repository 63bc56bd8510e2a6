#pragma once
// The end of the flight's world: a box of world space (metres) the plane flies in. A plane in flight
// that leaves it (past the end of the valley, far above it, off to a side, or through the floor)
// ends its flight as a crash does, through the plane's crash relay: the distance stays where it was,
// the result window opens 2 s later and pays it. Without this a light plane at a high level climbs
// for minutes and the flight never ends.
//
// The box is scene data: the play scene places it to fit its scenery, so that the view never runs
// past the scenery before the plane reaches the box's faces. Main thread only.
#include <glm/glm.hpp>

#include "engine/core/core.hpp"

class WorldBounds : public eng::Behaviour {
 public:
  // Opposite corners of the box, world metres; a point on a face is inside.
  glm::vec3 min{-1000.0f};
  glm::vec3 max{1000.0f};

  bool Contains(glm::vec3 p) const;
  // Whether the plane's flight in this scene was ended by leaving the box.
  bool planeLeft() const { return planeLeft_; }

  // Every frame while the plane flies, after the frame's distance is measured (so the flight's
  // distance is where it left): out of the box ends the flight.
  void LateFrame() override;

 private:
  bool planeLeft_ = false;
};
