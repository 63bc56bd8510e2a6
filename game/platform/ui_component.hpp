#pragma once
// The agreement and login page, on the entry's child "Canvas" (GameEntry::UI). It shows the
// advisory page (rights-holder and registration lines, age marker, the vendor's official image)
// and runs the vendor SDK chain through the host: advert init -> game-centre init -> (HUAWEI)
// account login -> the game scene after `delay` seconds. A development server skips the chain; a
// channel without a vendor SDK (0, or one outside 1..5) has an empty chain, which is finished at
// once: the game is entered after `delay` seconds.
//
// With a start page (StartAll) in the scene the chain waits for its consent, and gameIn only tells
// the start page that the chain is done: the start page enters the game once.
//
// Every answer of the chain arrives on a later frame from the host channel's drain; a failed step
// stops the chain (a failed HUAWEI login shows the retry page). There is no time-out.
//
// The chain runs once per start. The vendor components keep the last callback of each kind, so a
// host may call one again at any time (a repeated or stray answer, in play too): an answer for a
// step that is not the one awaited is logged as a warning and ignored.
#include <string>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/age.hpp"
#include "game/platform/platform_callback.hpp"

namespace ORV {

class UIComponent : public eng::Behaviour {
 public:
  static constexpr const char* kAgreeKey = "IsAgree";

  // Set in the scene; loaded from "广告参数SO" at creation when empty.
  eng::Ref<ADFrame::AdParamScriptObject> startAllData;
  // Root kept across the change to the game scene: it holds the entry tree and this page.
  eng::Ref<eng::SceneObject> mysdk;
  // Advisory page; also shown while the game scene loads. Children 0, 1, 2 are the generic, VIVO
  // and HUAWEI looks; the official images are found on it by name.
  eng::Ref<eng::SceneObject> pag_Advise;
  eng::Ref<eng::SceneObject> pag_Protocol;  // agreement panel
  eng::Ref<eng::SceneObject> pag_hwlogin;   // HUAWEI login retry page ("BtnEnter", "BtnExit")
  eng::Ref<eng::Button> btn_close;
  eng::Ref<eng::Button> btn_ok;  // not wired: the page always opens agreed
  eng::Ref<eng::Button> btn_no;  // not wired: the page always opens agreed
  eng::Ref<eng::SceneObject> pag_btn;
  eng::Ref<eng::UiRect> rt_mask;     // visible area of the agreement text
  eng::Ref<eng::UiRect> rt_content;  // scrolled content; holds the vendors' agreement texts
  eng::Ref<eng::Text> text_protocol;  // generic agreement text with "@Pararm1" and "@Pararm2"
  std::string comp;        // rights-holder line, from the ad parameters
  std::string versionNum;  // registration line, from the ad parameters
  eng::Ref<eng::SceneObject> adviseComp;  // text for comp; its first child shows versionNum
  eng::Ref<eng::SceneObject> adviseNUM;   // set by OnShow to adviseComp's first child
  ADFrame::Age ageIndex = ADFrame::Age::Age_8;
  eng::Ref<eng::SceneObject> age;  // one marker child per rating, in Age order
  float delay = 3.0f;              // seconds before entering the game

  // Called once by the entry on its first frame.
  void OnShow();

  // Where the chain is; each answer is taken only in its own step.
  enum class ChainStep {
    NotStarted,
    AdInit,      // awaiting the advert init answer
    GameCenter,  // awaiting the game-centre init answer
    Login,       // awaiting the HUAWEI login answer
    LoginFailed, // the retry page is shown
    Stopped,     // a step failed
    Entering,    // the game is entered (or being entered)
  };
  ChainStep chainStep() const { return step_; }

  // The chain's completion callbacks (host result codes; 1 is success).
  void PlatformADinitCallBack(int code);
  void PlatformGameCenterinitCallBack(int code);
  void PlatformHWloginCallBack(int code);

  // Loads scene 1 behind the advisory page; run by the delayed call "gameIn".
  void gameIn();
  void OnClickBtnClose();
  // Quits the game (also the HUAWEI retry page's "BtnExit").
  void OnClickBtnNO();
  // The HUAWEI retry page's "BtnEnter": hides the page and logs in again.
  void OnClickBtnEnter();

 protected:
  void Created() override;
  void Destroyed() override;

 private:
  void initoffcial();
  // Steps 3, 4 and 8 of the show: run once the start page has consent (StartAll::WhenConsented).
  void StartChain();
  void EnterGameLater();
  // A callback that reaches this page only while it exists.
  PlatformCallback Callback(void (UIComponent::*member)(int));

  // True when `answer` is awaited now; otherwise logs that it is ignored.
  bool Awaited(ChainStep step, const char* answer, int code);

  ChainStep step_ = ChainStep::NotStarted;
  eng::Ref<eng::Button> hwEnter_;
  eng::Ref<eng::Button> hwExit_;
};

}  // namespace ORV
