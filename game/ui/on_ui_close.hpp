#pragma once
// Hook of a window's animation machine: entering its state tells the window on the machine's
// object that its hide animation has ended (OnHideFinish). On an object without a window it does nothing.
#include "engine/anim/anim.hpp"
#include "engine/core/object.hpp"

class UIWindowEntity;

class OnUIClose : public eng::AnimStateBehaviour {
 public:
  eng::Ref<UIWindowEntity> baseWnd;

  void StateEntered(eng::AnimMachine& machine) override;
};
