#pragma once
// Prompt dialogs on request: copies of the dialog template "UI/Wnd/HUDWnd" under one parent (a copy
// of "UI/Wnd/HUDParent" kept across scene loads), reused in order of creation and by title.
//
//   HUDMessage message("提示", "金币不足");
//   HUDMgr::ShowHUD(message);   // closes itself after 1.5 s (no buttons)
//
// All members are class-wide and live for the process. Main thread only.
#include <deque>
#include <map>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"
#include "game/ui/hud_message.hpp"
#include "game/ui/hud_wnd.hpp"

class HUDMgr {
 public:
  // The dialog template, loaded on first use.
  static eng::Ref<HUDWnd>& hudWndTemplate();
  // The parent of every dialog.
  static eng::Ref<eng::SceneObject>& hudParent();
  // Dialogs in order of creation; one leaves when it is reused for another title.
  static std::deque<eng::Ref<HUDWnd>>& promptQueue();
  // Dialogs by the title they were made for.
  static std::map<std::string, eng::Ref<HUDWnd>>& PromptWndDict();

  // Shows the message in a reused or new dialog and returns it; null when a template is missing.
  static HUDWnd* ShowHUD(const HUDMessage& _hudMessage);
};
