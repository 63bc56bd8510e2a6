#pragma once
// The pause button: opens the pause window.
#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

class PauseBtn : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> button;  // the button on the same object when not set

  void OnClick();
  void FirstFrame() override;

 protected:
  void Created() override;
  void Destroyed() override;
};
