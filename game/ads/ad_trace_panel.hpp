#pragma once
// A game-side panel over the screen listing the last ad decisions of the trace; F9 shows and hides
// it. Made with the ad manager when the setting "adTrace" is on (in the windowed build it is drawn
// like any canvas; headless it only keeps its text).
#include "engine/core/core.hpp"
#include "engine/ui/graphic.hpp"

namespace ORV::ADFrame {

class AdTracePanel : public eng::Behaviour {
 public:
  static constexpr const char* kObjectName = "AdTracePanel";
  static constexpr int kSortingOrder = 900;  // over the windows, under the prompt dialogs

  eng::Ref<eng::SceneObject> content;  // hidden until the key is pressed
  eng::Ref<eng::Text> text;

  // The panel kept across scene loads, made once (a later call returns the existing one).
  static AdTracePanel* Make();

 protected:
  void Frame() override;

 private:
  unsigned long long shownVersion_ = ~0ull;
};

}  // namespace ORV::ADFrame
