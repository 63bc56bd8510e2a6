#pragma once
// A button and a toggle that request a native advert of their authored type: the button on each
// click, the toggle each time it is switched on (switching off requests nothing).
#include "engine/core/core.hpp"
#include "engine/ui/controls.hpp"
#include "game/ads/native_type.hpp"

namespace ORV::ADFrame {

class NativeAdBtn : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> currentBtn;  // the button of the same object, found on the first frame
  NativeType nativeType = NativeType::Other;

  void OnClick();

 protected:
  void FirstFrame() override;
  void Destroyed() override;
};

class NativeAdToggle : public eng::Behaviour {
 public:
  eng::Ref<eng::Toggle> btn;  // the toggle of the same object, found on the first frame
  NativeType nativeType = NativeType::Other;

  void OnValueChange(bool _changeValue);

 protected:
  void FirstFrame() override;
  void Destroyed() override;
};

}  // namespace ORV::ADFrame
