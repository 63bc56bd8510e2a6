#pragma once
// The menu screen: its start button switches to the play scenario. Opened and closed by class
// through UIMgr.
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/ui/ui_window_entity.hpp"

class MenuWnd : public UIWindowEntity {
 public:
  eng::Ref<eng::Button> StartBtn;

  void StartBtnOnClick();

 protected:
  // Connects the start button instead of running OnInit (the registration still runs OnInit).
  void Created() override;
  void Destroyed() override;
};
