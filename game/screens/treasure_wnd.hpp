#pragma once
// The treasure chest overlay: tap the open button to fill the bar (40..59 a tap, draining 0.15 a
// frame); a tap that finds it at least 70 % full asks for the coin video and closes the overlay
// 0.2 s later. Whether it may appear is the display rules' answer (ADMgr::CanShowTreasure).
//
//   if (TreasureWnd* t = TreasureWnd::Instance()) t->OpenTreasureNoLimit();
//
// Not a managed window: it has its own instance (the first active one, else a copy of the template
// "UI/Wnd/TreasureWnd"), shows and hides its own object, and survives scene loads. A later copy
// makes the first re-evaluate and takes itself off the screen. The close control dismisses it.
// Main thread only.
#include <mutex>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"

class TreasureWnd : public eng::Behaviour {
 public:
  static constexpr const char* kTemplatePath = "UI/Wnd/TreasureWnd";
  static constexpr float kRefusedHideSeconds = 300.0f;
  static constexpr float kCloseDelaySeconds = 0.2f;

  eng::Ref<eng::Image> slider;  // the bar's background; its width is the bar's length
  eng::Ref<eng::Image> hander;  // the fill; its width is the progress (pivot on the left)
  eng::Ref<eng::Button> open;
  float maxWidth = 0.0f;  // 0.7 x the slider's width, from the first frame
  eng::Ref<eng::SceneObject> treasureGO;  // 宝箱物体; the child "Treasure" when not set
  eng::Ref<eng::Button> closeButton;  // dismisses the overlay without a video; may be empty

  inline static float lastTreasureTime = -300.0f;

  static TreasureWnd* Instance();
  // Shown when the rules allow; hidden (at most once per 300 s of game time) when they refuse.
  void OpenTreasure();
  // Shown without asking the rules.
  void OpenTreasureNoLimit();
  void OnOpenClick();
  void OnCloseClick();

  float FillWidth() const;
  void SetFillWidth(float w);

  static void ResetForTests();

  void FirstFrame() override;
  void Frame() override;

 protected:
  void Created() override;
  void Destroyed() override;

 private:
  eng::Routine CloseLater();
  void SetShown(bool shown);
  bool ready_ = false;         // the first frame found every part and connected the button
  bool openedNoLimit_ = false;  // opened without the rules before the first frame: keep it shown

  inline static eng::Ref<TreasureWnd> instance;
  inline static std::recursive_mutex instanceLock;
};
