#pragma once
// A shine sweeping across a button: moves right at `speed` units a second and starts over after
// `distanceToRight` units (2.5 s a sweep with the defaults). On a UI element it moves the
// element's anchored position (layout units); elsewhere the object's world position.
#include <glm/glm.hpp>

#include "engine/core/core.hpp"

class ShineImage : public eng::Behaviour {
 public:
  float distanceToRight = 1000.0f;
  float speed = 400.0f;
  glm::vec3 startPosition{0.0f};  // recorded on the first frame

  void FirstFrame() override;
  void Frame() override;

 private:
  glm::vec3 Position() const;
  void SetPosition(glm::vec3 p);
};
