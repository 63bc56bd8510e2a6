/*
 * Fills, shows and closes one reusable prompt dialog. Creation connects the buttons once, to
 * handlers that read the stored callbacks and close permission. Each showing overwrites those
 * fields, so a press acts on the latest message.
 */
#include "game/ui/hud_wnd.hpp"

#include <glm/glm.hpp>

#include "engine/core/scene_object.hpp"

eng::CanvasGroup* HUDWnd::ThisGroup() {
  if (!thisGroup) thisGroup = GetComponent<eng::CanvasGroup>();
  return thisGroup.get();
}

eng::AnimMachine* HUDWnd::ThisAnim() {
  if (!thisAnim) thisAnim = GetComponent<eng::AnimMachine>();
  return thisAnim.get();
}

void HUDWnd::Created() {
  thisCanvas = GetComponent<eng::Canvas>();
  thisGroup = GetComponent<eng::CanvasGroup>();
  if (closeBtn) closeBtn->onClick.Subscribe(this, &HUDWnd::CloseWnd);
  if (confirmBtn) {
    // Subscribed ahead of the action so that the close runs first; swapping the two lines would
    // reverse that order.
    confirmBtn->onClick.Subscribe(this, &HUDWnd::CloseWnd);
    confirmBtn->onClick.Subscribe(this, &HUDWnd::RunConfirmAction);
  }
  if (cancleBtn) {
    cancleBtn->onClick.Subscribe(this, &HUDWnd::CloseWnd);
    cancleBtn->onClick.Subscribe(this, &HUDWnd::RunCancelAction);
  }
}

void HUDWnd::Destroyed() {
  for (const eng::Ref<eng::Button>& button : {closeBtn, confirmBtn, cancleBtn})
    if (button) button->onClick.UnsubscribeAll(this);
}

void HUDWnd::RunConfirmAction() {
  if (confirmAction) confirmAction();
}

void HUDWnd::RunCancelAction() {
  if (cancelAction) cancelAction();
}

void HUDWnd::ShowWnd(const HUDMessage& _hudMessage) {
  if (titleText) titleText->text = _hudMessage.Title;
  if (contentText) contentText->text = _hudMessage.Content;
  if (confirmText) confirmText->text = _hudMessage.ConfirmText;
  if (cancelText) cancelText->text = _hudMessage.CancelText;

  if (closeBtn) {
    closeBtn->object()->SetActive(_hudMessage.BtnShow);
    closeBtn->interactable = _hudMessage.CloseBtnEnable;
  }
  if (confirmBtn) confirmBtn->object()->SetActive(_hudMessage.BtnShow);
  if (cancleBtn) cancleBtn->object()->SetActive(_hudMessage.BtnShow);

  showAction = _hudMessage.ShowAction;
  confirmAction = _hudMessage.ConfirmAction;
  cancelAction = _hudMessage.CancelAction;
  hideAction = _hudMessage.HideAction;
  scale = _hudMessage.Scale;
  closeEnable = _hudMessage.CloseEnable;

  object()->SetAsLastSibling();
  // The enumerator's number is halved to get the factor: a value of 2 gives normal size, 3 gives
  // 1.5.
  object()->SetLocalScale(glm::vec3(static_cast<float>(static_cast<int>(scale)) * 0.5f));
  // Restores the opacity that a finished fade leaves at 0.1 or below; without it a reused dialog
  // would be nearly invisible.
  if (eng::CanvasGroup* group = ThisGroup()) group->alpha = 1.0f;

  object()->SetActive(true);
  if (showAction) showAction();

  // The delayed call goes through CloseWnd(), so closeEnable is checked when the time is up, not
  // here.
  if (!_hudMessage.BtnShow) Invoke("CloseWnd", kAutoCloseSeconds, [this] { CloseWnd(); });
}

void HUDWnd::CloseWnd() {
  // A refused close skips the hide action as well.
  if (!closeEnable) return;
  // Runs while the dialog is still active; deactivation follows.
  if (hideAction) hideAction();
  object()->SetActive(false);
}

// Unlike CloseWnd(), the fade does not consult closeEnable. Without a canvas group it deactivates
// the dialog at once and does not run the hide action.
eng::Routine HUDWnd::OnHideAnimation() {
  if (!ThisGroup()) {
    object()->SetActive(false);
    co_return;
  }
  isFading = true;
  while (isFading) {
    // The default speed of 5 takes 0.05 a frame, so a fade from 1.0 to 0.1 lasts about 18 frames.
    ThisGroup()->alpha -= fadeSpeed * 0.01f;  // present: checked before the loop and after every frame
    co_await eng::NextFrame{};
    // A canvas group that disappears during the wait also ends the fade, which keeps the next pass
    // from using a null group.
    if (!ThisGroup() || ThisGroup()->alpha <= 0.1f) {
      if (hideAction) hideAction();
      isFading = false;
    }
  }
  co_await eng::Until{[this] { return !isFading; }};
  object()->SetActive(false);
}
