#pragma once
// The loading window shown by ScenarioMgr while a scene loads. The manager's own copy of the
// template "UI/Wnds/LoadingWnd" sits under no window group, so UIMgr does not know it: the manager
// drives it directly. Its machine's open animation ending (OnUIOpen) lets the switch load the
// target scene; its hide animation ending (OnUIClose) hides it.
#include "engine/core/object.hpp"
#include "engine/ui/graphic.hpp"
#include "game/ui/ui_window_entity.hpp"

class LoadingWnd : public UIWindowEntity {
 public:
  eng::Ref<eng::Text> progressBar;  // set in the template; shows the percentage

  // Shows progress (0..1) as a whole percentage, 100 from 0.98 on. Above 1, or without a text, the
  // text keeps its last value.
  void Refresh(float progress);

  void OnOpenFinish() override;
  void OnHideFinish() override;
  void FirstFrame() override;
};
