#pragma once
// An on-screen clock for testing builds: "Time: " and the game clock in seconds, two decimals.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"

class Test_GameTime : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> timeText;  // taken from this object on the first frame

  void FirstFrame() override;
  void Frame() override;
};
