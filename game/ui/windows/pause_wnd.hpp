#pragma once
// The pause window: back to the menu (possibly with the treasure chest), restart, or continue.
// It only covers the screen: game time and the plane go on.
#include "engine/core/object.hpp"
#include "engine/ui/ui.hpp"
#include "game/ui/ui_window_entity.hpp"

class PauseWnd : public UIWindowEntity {
 public:
  eng::Ref<eng::Button> returnToMainMenuButton;
  eng::Ref<eng::Button> restartGameButton;
  eng::Ref<eng::Button> continueGameButton;

  // Visible, the open animation, and a native advert of type Other.
  void OnShow() override;
  void ReturnToMainMenu();
  void RestartGame();
  void ContinueGame();

  void FirstFrame() override;

 protected:
  void Destroyed() override;
};
