#pragma once
// The start page: the advisory for 3 seconds, then the game when consent is stored; otherwise the
// whole settings store is cleared and the privacy page asks for consent.
//
// It is also the start scene's one way into the game. The agreement page (UIComponent) hands it the
// start of the vendor SDK chain and reports when the chain is done; the page runs the chain only
// once consent is stored (at once on a later start) and loads scene 1 once, when consent is stored,
// its own advisory is over (finish) and the chain has finished. Entering the game from both pages
// would let the agreement page's scene change destroy the privacy page while it waits: the game
// would run without consent and every later start would clear the store again.
//
// Consent given, the gate stays open for the page's life. A declining player stays on the page
// and nothing is initialised. Main thread only.
#include <functional>
#include <string>

#include "engine/core/core.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/age.hpp"

namespace ORV {

class StartAll : public eng::Behaviour {
 public:
  static constexpr const char* kDefaultStorageKey = "pelk";
  static constexpr float kAdviseSeconds = 3.0f;

  bool InAdvise = false;  // true: the advisory-and-consent flow; false: the page hides at once
  eng::Ref<eng::SceneObject> StartAllPanel;
  eng::Ref<ADFrame::AdParamScriptObject> startAllData;  // loaded from "广告参数SO" when not set
  std::string YSCompany = ADFrame::StartAllData{}.YSCompany;
  std::string company = ADFrame::StartAllData{}.company;
  std::string accession = ADFrame::StartAllData{}.accession;
  ADFrame::Age age = ADFrame::Age::Age_12;
  std::string StorageKey = kDefaultStorageKey;
  // Found under StartAllPanel on the first frame.
  eng::Ref<eng::SceneObject> advise;
  eng::Ref<eng::SceneObject> YS;
  eng::Ref<eng::Button> ysok;
  eng::Ref<eng::Button> ysno;
  eng::Ref<eng::Button> ysknow;
  eng::Ref<eng::SceneObject> ageP;

  // Asks the host to show its privacy policy (request -2, null payload).
  void YSAgain();
  // Leaves the start page: with InAdvise, logs "页面跳转" and lets the game load once the vendor SDK
  // chain is done as well.
  void finish();
  // Shows the privacy page; run by the delayed call "YSshow".
  void YSshow();

  // The gate. The live start page; nullptr when the scene has none.
  static StartAll* Current();
  // Runs `startChain` once consent is stored: at once when it already is. Replaces an earlier one.
  void WhenConsented(std::function<void()> startChain);
  // The vendor SDK chain is done; the game loads as soon as the page has finished too.
  void ChainFinished();
  bool consented() const { return consented_; }
  // Scene 1 was asked for (once per page).
  bool entered() const { return entered_; }

 protected:
  void Created() override;
  void FirstFrame() override;
  void Destroyed() override;

 private:
  bool FindChildren();
  void OnAccept();
  void OnDecline() {}
  void OnAcknowledge();
  void Consent();
  void TryEnter();

  std::function<void()> startChain_;
  bool consented_ = false;
  bool pageDone_ = false;
  bool chainDone_ = false;
  bool entered_ = false;
};

// Every "COMPANY" in `text` becomes `company`, in one pass (a company name that itself contains
// "COMPANY" is not replaced again).
std::string ReplaceCompany(std::string_view text, std::string_view company);

// Shows the one of the three markers "8", "12", "16" (children of `holder`, in Age order) that
// `age` names; any other value shows none. Logs and returns false for a missing marker.
bool ShowAgeMarker(eng::SceneObject& holder, ADFrame::Age age, std::string_view owner);

// The ad parameter asset: `given` when set, else the one at "广告参数SO"; logs "广告参数SO没找到" at
// error level when there is none.
const ADFrame::StartAllData* LoadStartAllData(eng::Ref<ADFrame::AdParamScriptObject>* given);

}  // namespace ORV
