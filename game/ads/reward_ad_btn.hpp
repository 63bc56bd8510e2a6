#pragma once
// A button that plays a rewarded video granting nothing, connected only when the treasure chest is
// allowed at its first frame. That first-frame query uses up the WM VIVO level-1 permission, and the
// player watches for nothing, so no content places it.
#include "engine/core/core.hpp"
#include "engine/ui/controls.hpp"

namespace ORV::ADFrame {

class RewardAdBtn : public eng::Behaviour {
 public:
  eng::Ref<eng::Button> btn;  // the button of the same object, found on the first frame

  void OnClick();

 protected:
  void FirstFrame() override;
  void Destroyed() override;

 private:
  bool connected_ = false;
};

}  // namespace ORV::ADFrame
