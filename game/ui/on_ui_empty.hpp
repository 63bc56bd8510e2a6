#pragma once
// Hook of a window's animation machine: entering its state tells the window on the machine's
// object that it is idle again (OnEnterEmpty, which switches the machine off). On an object
// without a window it does nothing.
#include "engine/anim/anim.hpp"
#include "engine/core/object.hpp"

class UIWindowEntity;

class OnUIEmpty : public eng::AnimStateBehaviour {
 public:
  eng::Ref<UIWindowEntity> baseWnd;

  void StateEntered(eng::AnimMachine& machine) override;
};
