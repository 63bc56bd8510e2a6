#pragma once
// A prompt dialog: a behaviour on a copy of the dialog template, which carries a canvas and a
// canvas group. Dialogs are not windows of UIMgr; HUDMgr makes and reuses them. Shown means
// active, closed means inactive; a closed dialog is kept for the next prompt.
//
// Pressing confirm or cancel first closes the dialog (running HideAction), then runs the confirm
// or cancel action, even when CloseEnable keeps the dialog on screen. A dialog without buttons
// schedules its own close 1.5 s after it is shown; showing it again does not move that close.
#include <functional>

#include "engine/anim/anim.hpp"
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect.hpp"
#include "game/ui/hud_message.hpp"
#include "game/ui/scale.hpp"

class HUDWnd : public eng::Behaviour {
 public:
  static constexpr float kAutoCloseSeconds = 1.5f;

  float fadeSpeed = 5.0f;  // opacity lost per frame by OnHideAnimation, in hundredths
  eng::Ref<eng::CanvasGroup> thisGroup;
  eng::Ref<eng::AnimMachine> thisAnim;  // nothing plays it
  eng::Ref<eng::Canvas> thisCanvas;
  bool isFading = false;
  // Set in the template.
  eng::Ref<eng::Text> titleText, contentText, confirmText, cancelText;
  eng::Ref<eng::Button> closeBtn, confirmBtn, cancleBtn;
  // Copied from the message on every showing.
  std::function<void()> showAction, confirmAction, cancelAction, hideAction;
  ::Scale scale = ::Scale::Middle;
  bool closeEnable = true;

  // Looked up on the dialog's object on first use when unset.
  eng::CanvasGroup* ThisGroup();
  eng::AnimMachine* ThisAnim();

  // Fills the dialog from the message and shows it above the other dialogs.
  void ShowWnd(const HUDMessage& _hudMessage);
  // Runs HideAction and deactivates the dialog, unless the message forbade closing.
  void CloseWnd();
  // Fades the dialog out and deactivates it (start it with StartRoutine). Nothing in the game
  // starts it.
  eng::Routine OnHideAnimation();

 protected:
  // Takes the canvas and canvas group and connects the buttons.
  void Created() override;
  void Destroyed() override;

 private:
  void RunConfirmAction();
  void RunCancelAction();
};
