#pragma once
// Hook of a window's animation machine: entering its state tells the window on the machine's
// object that its open animation has ended (OnOpenFinish). On an object without a window it does nothing.
#include "engine/anim/anim.hpp"
#include "engine/core/object.hpp"

class UIWindowEntity;

class OnUIOpen : public eng::AnimStateBehaviour {
 public:
  eng::Ref<UIWindowEntity> baseWnd;

  void StateEntered(eng::AnimMachine& machine) override;
};
