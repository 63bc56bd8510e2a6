#pragma once
// A prompt request: what HUDMgr::ShowHUD puts into a dialog. Without buttons the dialog closes
// itself after 1.5 s; the title is also the key under which the dialog is kept for reuse.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "game/ui/scale.hpp"

struct HUDMessage {
  HUDMessage() = default;
  HUDMessage(std::string _title, std::string _content) : Title(std::move(_title)), Content(std::move(_content)) {}

  std::int32_t ID = 101;  // nothing in the dialogs reads it
  std::string Title = "提示";
  std::string Content = "提示内容";
  bool BtnShow = false;         // close, confirm and cancel buttons shown
  bool CloseBtnEnable = false;  // the close button can be pressed
  bool CloseEnable = true;      // the dialog may close at all
  std::string ConfirmText = "确认";
  std::string CancelText = "取消";
  std::function<void()> ShowAction;     // when shown; may be empty
  std::function<void()> ConfirmAction;  // after the confirm press closed the dialog
  std::function<void()> CancelAction;   // after the cancel press closed the dialog
  std::function<void()> HideAction;     // when the dialog closes
  ::Scale Scale = ::Scale::Middle;
};
