/*
 * Fills the advisory page, then walks the vendor start-up to the moment the game is entered.
 * OnShow prepares texts, age marker, channel look and buttons, and StartChain follows directly or
 * once the start page reports consent. From there each request carries a callback that leads to
 * the next step, and every successful path ends in EnterGameLater and gameIn. The shared state is
 * step_: it is moved on before the request goes out, and an answer counts only in the step that
 * awaits it.
 */
#include "game/platform/ui_component.hpp"

#include <array>

#include "engine/settings/settings.hpp"
#include "game/compliance/start_all.hpp"
#include "game/core/scene_names.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/ohayoo_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
#include "game/platform/scene_component.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"

namespace ORV {
namespace {

// Depth first, the root itself excluded; inactive objects are found too.
eng::SceneObject* FindDescendant(const eng::SceneObject& root, std::string_view name) {
  // A child is compared before its own subtree, and that subtree before the next sibling, so among
  // duplicate names the first in this order wins.
  for (const auto& child : root.children()) {
    if (child->name() == name) return child.get();
    if (eng::SceneObject* found = FindDescendant(*child, name)) return found;
  }
  return nullptr;
}

// A reference left unset in the scene is skipped, so callers need no test of their own.
void SetActive(const eng::Ref<eng::SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

// The search resumes behind the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and the loop ends. The placeholder must not be empty.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Moves the lower-left corner of the rectangle relative to its anchors, keeping the upper right.
void SetOffsetMin(eng::UiRect& r, glm::vec2 offsetMin) {
  // On one axis with position 0, size 100 and pivot 0.5 the upper edge is at 50. An offsetMin of
  // 20 then gives size 30 and position 20 + 15 = 35, whose upper edge is still 50.
  const glm::vec2 offsetMax = r.anchoredPosition + r.sizeDelta * (glm::vec2(1.0f) - r.pivot);
  r.sizeDelta = offsetMax - offsetMin;
  // Uses the size just set above; with the old size the upper right corner would move.
  r.anchoredPosition = offsetMin + r.sizeDelta * r.pivot;
}

// Passes the pointer through and logs when it is null, so a call site can test and use the
// component in one condition.
template <class T>
T* Vendor(T* component, const char* child) {
  if (!component) eng::Log::Error(std::string("UIComponent: vendor component \"") + child + "\" is not registered");
  return component;
}

// Names of two objects for one channel: the image is searched below pag_Advise, the text below
// rt_content.
struct OfficialLook {
  const char* image;
  const char* text;
};

// By channel 1..5.
constexpr std::array<OfficialLook, 5> kOfficialLooks = {{
    {"oppoImage", "oppopro"},
    {"vivoImage", "vivopro"},
    {"hwImage", "huaweipro"},
    {"ohayooImage", "ohayoopro"},
    {"xiaomiImage", "xiaomipro"},
}};

}  // namespace

// Takes the page's data from the first ad parameter set. When the asset or that set is missing the
// fields keep their values, and with an empty comp OnShow hides the rights-holder text.
void UIComponent::Created() {
  if (!startAllData) startAllData = eng::Resources::Load<ADFrame::AdParamScriptObject>(ADFrame::AdParamScriptObject::kResourcePath);
  if (!startAllData) {
    eng::Log::Error("广告参数SO没找到");
    return;
  }
  const ADFrame::AdParam* param = startAllData->GetAdParam(0);
  if (!param) return;
  versionNum = param->startAllData.accession;
  comp = param->startAllData.company;
  ageIndex = param->startAllData.age;
}

// The two login buttons are set only on the HUAWEI channel, hence the test of each reference.
void UIComponent::Destroyed() {
  for (const eng::Ref<eng::Button>& b : {btn_close, hwEnter_, hwExit_})
    if (b) b->onClick.UnsubscribeAll(this);
}

// Vendor components keep a callback after calling it, so it may be called when this page is gone.
// It therefore holds a reference that is tested at the time of the call, not a bare this pointer.
PlatformCallback UIComponent::Callback(void (UIComponent::*member)(int)) {
  eng::Ref<UIComponent> self(this);
  return [self, member](int code) {
    if (UIComponent* page = self.get()) (page->*member)(code);
  };
}

// Everything visible is prepared before the chain can start, because StartChain may run inside
// this call when there is no start page.
void UIComponent::OnShow() {
  // 1. Advisory texts.
  if (comp.empty()) {
    SetActive(adviseComp, false);
  } else if (adviseComp) {
    if (auto* text = adviseComp->GetComponent<eng::Text>()) text->text = comp;
    // The registration text is the first child of the rights-holder text, so hiding adviseComp
    // hides both lines.
    adviseNUM = adviseComp->childCount() > 0 ? adviseComp->child(0) : nullptr;
    if (auto* number = adviseNUM ? adviseNUM->GetComponent<eng::Text>() : nullptr) {
      number->text = versionNum;
    } else {
      eng::Log::Error("UIComponent: the rights-holder text has no registration text below it");
    }
  }
  // 2. Age marker.
  if (age) {
    // Shows the one child whose index equals the rating's value and hides the others; a value
    // beyond the last child leaves all of them hidden.
    for (std::size_t i = 0; i < age->childCount(); ++i)
      age->child(i)->SetActive(static_cast<int>(i) == static_cast<int>(ageIndex));
  }
  // 3.-4. Wait for the start page's consent: nothing is stored and no SDK starts before it.
  const bool dev = PlatformMessage::mServertype == PlatformMessage::SERVER_DEV;
  // The start page may run this after a wait, so it too goes through a reference and does nothing
  // once the page is gone.
  eng::Ref<UIComponent> self(this);
  auto afterConsent = [self] {
    if (UIComponent* page = self.get()) page->StartChain();
  };
  if (dev) {
    // A development server enters the game without any SDK.
    SetActive(pag_Protocol, false);
    if (StartAll* consent = StartAll::Current()) consent->WhenConsented(afterConsent);
    else StartChain();
    // Leaves before the channel look, the agreement text and the button subscriptions, none of
    // which a development server gets.
    return;
  }
  const int channel = PlatformMessage::mChannel;
  // 5. Channel look.
  auto look = [this](std::size_t hide, std::size_t show) {
    // One test covers both indices, since hide is 0 in both calls. Showing look 2 needs at least
    // three children.
    if (!pag_Advise || pag_Advise->childCount() <= show) {
      eng::Log::Error("UIComponent: the advisory page lacks its channel looks");
      return;
    }
    pag_Advise->child(hide)->SetActive(false);
    pag_Advise->child(show)->SetActive(true);
  };
  // Only VIVO and HUAWEI swap the generic look by index; the official images of channels 1 to 5
  // are switched on by name in initoffcial.
  if (channel == PlatformMessage::PLATFORM_VIVO) {
    look(0, 1);
  } else if (channel == PlatformMessage::PLATFORM_HUAWEI) {
    look(0, 2);
    if (pag_hwlogin) {
      eng::SceneObject* exit = pag_hwlogin->Find("BtnExit");
      eng::SceneObject* enter = pag_hwlogin->Find("BtnEnter");
      // Either the object or its button component may be missing; both cases end as null and are
      // reported below.
      hwExit_ = exit ? exit->GetComponent<eng::Button>() : nullptr;
      hwEnter_ = enter ? enter->GetComponent<eng::Button>() : nullptr;
    }
    if (hwExit_) hwExit_->onClick.Subscribe(this, &UIComponent::OnClickBtnNO);
    if (hwEnter_) hwEnter_->onClick.Subscribe(this, &UIComponent::OnClickBtnEnter);
    if (!hwExit_ || !hwEnter_) eng::Log::Error("UIComponent: the login page lacks \"BtnEnter\" or \"BtnExit\"");
  }
  // 6. The host's company and contact number go into the generic agreement text.
  if (text_protocol) {
    // The text is changed in place, so a second show finds no placeholder left and changes
    // nothing.
    ReplaceAll(text_protocol->text, "@Pararm1", PlatformMessage::mCompany);
    ReplaceAll(text_protocol->text, "@Pararm2", PlatformMessage::mQQ);
  }
  // 7.
  if (btn_close) btn_close->onClick.Subscribe(this, &UIComponent::OnClickBtnClose);
  // 8. The chain starts once the start page has consent (at once when it has none to ask for).
  if (StartAll* consent = StartAll::Current()) consent->WhenConsented(afterConsent);
  else StartChain();
  // 9.
  initoffcial();
}

// Runs after consent and may run again when the page is shown again. The panel is then set up
// anew, but step_ keeps the vendor chain from starting twice.
void UIComponent::StartChain() {
  // 3. The agreement is taken as given each time the page shows.
  eng::SettingsStore& store = eng::SettingsStore::Current();
  // Must come before the HasKey test below, which opens the way to the vendor chain.
  store.SetInt(kAgreeKey, 1);
  // 4.
  if (PlatformMessage::mServertype == PlatformMessage::SERVER_DEV) {
    step_ = ChainStep::Entering;
    EnterGameLater();
    return;
  }
  // 8. Agreed state: close the panel and start the chain with the vendor's advert init.
  if (store.HasKey(kAgreeKey)) {
    SetActive(pag_Protocol, false);
    SetActive(pag_btn, false);
    if (btn_close) btn_close->object()->SetActive(true);
    if (rt_mask) SetOffsetMin(*rt_mask, {20.0f, 10.0f});
    // A step other than NotStarted means requests have already gone out or the game is being
    // entered. Starting again would replace the stored callbacks and send the advert init a second
    // time.
    if (step_ != ChainStep::NotStarted) {
      eng::Log::Warning("UIComponent: the SDK chain has already run; it is not started again");
    } else if (PlatformMessage::mChannel < PlatformMessage::PLATFORM_OPPO ||
               PlatformMessage::mChannel > PlatformMessage::PLATFORM_XiaoMi) {
      // No vendor SDK to initialise (channel 0 and unknown channels): an empty chain is a finished
      // one, so the game is entered as after the last step of a vendor's chain.
      eng::Log::Info("UIComponent: channel " + std::to_string(PlatformMessage::mChannel) +
                     " has no vendor SDK chain; entering the game");
      step_ = ChainStep::Entering;
      EnterGameLater();
    } else {
      // Set before the request, so the answer finds its step whenever it arrives.
      step_ = ChainStep::AdInit;
      // One callback serves all five vendors; they differ only in the component and the method
      // that takes it.
      PlatformCallback done = Callback(&UIComponent::PlatformADinitCallBack);
      switch (PlatformMessage::mChannel) {
        case PlatformMessage::PLATFORM_OPPO:
          if (auto* s = Vendor(GameEntry::OPPOSDK(), "OPPOSDK")) s->OPPOADInit(std::nullopt, done);
          break;
        case PlatformMessage::PLATFORM_VIVO:
          if (auto* s = Vendor(GameEntry::VIVOSDK(), "VIVOSDK")) s->VIVOADInit(std::nullopt, done);
          break;
        case PlatformMessage::PLATFORM_HUAWEI:
          if (auto* s = Vendor(GameEntry::HUAWEISDK(), "HUAWEISDK")) s->HUAWEIADInit(std::nullopt, done);
          break;
        case PlatformMessage::PLATFORM_Ohayoo:
          if (auto* s = Vendor(GameEntry::OhayooSDK(), "OhayooSDK")) s->OhayooADInit(std::nullopt, done);
          break;
        case PlatformMessage::PLATFORM_XiaoMi:
          if (auto* s = Vendor(GameEntry::XiaoMiSDK(), "XiaoMiSDK")) s->XiaoMiADInit(std::nullopt, done);
          break;
        default:
          break;
      }
    }
  }
}

// Switches from the generic agreement text to the vendor's own. Channels outside the vendor range
// return first, which also keeps the table index valid.
void UIComponent::initoffcial() {
  const int channel = PlatformMessage::mChannel;
  if (channel < PlatformMessage::PLATFORM_OPPO || channel > PlatformMessage::PLATFORM_XiaoMi) return;
  // The table starts at channel 1, so channel 3 reads index 2, "hwImage" and "huaweipro".
  const OfficialLook& look = kOfficialLooks[static_cast<std::size_t>(channel - 1)];
  if (text_protocol) text_protocol->object()->SetActive(false);
  eng::SceneObject* image = pag_Advise ? FindDescendant(*pag_Advise, look.image) : nullptr;
  eng::SceneObject* text = rt_content ? FindDescendant(*rt_content->object(), look.text) : nullptr;
  // Image and text are shown independently; if one is missing the other still appears and the
  // error names both.
  if (image) image->SetActive(true);
  if (text) text->SetActive(true);
  if (!image || !text)
    eng::Log::Error(std::string("UIComponent: \"") + look.image + "\" or \"" + look.text + "\" is missing");
}

// Only compares and logs; moving step_ on is left to the caller. After a first successful advert
// answer the step is GameCenter, so a repeated advert answer fails here.
bool UIComponent::Awaited(ChainStep step, const char* answer, int code) {
  if (step_ == step) return true;
  eng::Log::Warning(std::string("UIComponent: ") + answer + " answer with code " + std::to_string(code) +
                    " is not awaited; ignored");
  return false;
}

// Second link of the chain: a successful advert init leads to the channel's game-centre init.
void UIComponent::PlatformADinitCallBack(int code) {
  if (!Awaited(ChainStep::AdInit, "advert init", code)) return;
  eng::Log::Info("安卓传来信息 广告 : " + std::to_string(code));
  if (code != 1) {
    // Stopped is not NotStarted, so showing the page again does not restart a failed chain.
    step_ = ChainStep::Stopped;
    return;
  }
  step_ = ChainStep::GameCenter;
  PlatformCallback done = Callback(&UIComponent::PlatformGameCenterinitCallBack);
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      if (auto* s = Vendor(GameEntry::OPPOSDK(), "OPPOSDK")) {
        // OPPO and VIVO send this event between the two inits. HUAWEI sends its own only after a
        // successful login, and the other two vendors send none in this chain.
        s->OPPOCommon(OPPOSDKComponent::EVENT_ADKAIPING);
        s->OPPOGameCenterInit(std::nullopt, done);
      }
      break;
    case PlatformMessage::PLATFORM_VIVO:
      if (auto* s = Vendor(GameEntry::VIVOSDK(), "VIVOSDK")) {
        s->VIVOCommon(VIVOSDKComponent::EVENT_ADKAIPING);
        s->VIVOGameCenterInit(std::nullopt, done);
      }
      break;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (auto* s = Vendor(GameEntry::HUAWEISDK(), "HUAWEISDK")) s->HUAWEIGameCenterInit(std::nullopt, done);
      break;
    case PlatformMessage::PLATFORM_Ohayoo:
      if (auto* s = Vendor(GameEntry::OhayooSDK(), "OhayooSDK")) s->OhayooGameCenterInit(std::nullopt, done);
      break;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (auto* s = Vendor(GameEntry::XiaoMiSDK(), "XiaoMiSDK")) s->XiaoMiGameCenterInit(std::nullopt, done);
      break;
    default:
      break;
  }
}

void UIComponent::PlatformGameCenterinitCallBack(int code) {
  if (!Awaited(ChainStep::GameCenter, "game-centre init", code)) return;
  eng::Log::Info("安卓传来信息 游戏中心 : " + std::to_string(code));
  if (code != 1) {
    step_ = ChainStep::Stopped;
    return;
  }
  // Only HUAWEI has a login step; the other channels go straight on to the game.
  if (PlatformMessage::mChannel == PlatformMessage::PLATFORM_HUAWEI) {
    step_ = ChainStep::Login;
    if (auto* s = Vendor(GameEntry::HUAWEISDK(), "HUAWEISDK"))
      s->HUAWEILogin(std::nullopt, Callback(&UIComponent::PlatformHWloginCallBack));
    return;
  }
  // No answer is awaited in this step, so whatever the host still sends during the delay is
  // ignored.
  step_ = ChainStep::Entering;
  EnterGameLater();
}

void UIComponent::PlatformHWloginCallBack(int code) {
  if (!Awaited(ChainStep::Login, "HUAWEI login", code)) return;
  if (code != 1) {
    // A step of its own rather than Stopped, because the retry button is accepted only here. A
    // failed login can thus go from Login to LoginFailed and back any number of times.
    step_ = ChainStep::LoginFailed;
    SetActive(pag_hwlogin, true);
    return;
  }
  step_ = ChainStep::Entering;
  if (auto* s = Vendor(GameEntry::HUAWEISDK(), "HUAWEISDK")) s->HUAWEICommon(HUAWEISDKComponent::EVENT_ADKAIPING);
  EnterGameLater();
}

void UIComponent::OnClickBtnEnter() {
  if (step_ != ChainStep::LoginFailed) return;  // the retry page is not up
  // Changed before the request: a second click is dropped by the test above, and the new answer
  // finds the step it needs.
  step_ = ChainStep::Login;
  SetActive(pag_hwlogin, false);
  if (auto* s = Vendor(GameEntry::HUAWEISDK(), "HUAWEISDK"))
    s->HUAWEILogin(std::nullopt, Callback(&UIComponent::PlatformHWloginCallBack));
}

// Callers set step_ to Entering first, so the chain takes no further answer while the delay runs.
void UIComponent::EnterGameLater() {
  Invoke("gameIn", delay, [this] { gameIn(); });
}

void UIComponent::gameIn() {
  // With a start page the game is entered by it, once consent and this chain are both done.
  if (StartAll* gate = StartAll::Current()) {
    gate->ChainFinished();
  } else if (SceneComponent* scene = GameEntry::Scene()) {
    // The loader is called by build index, so the menu scene's name is translated first.
    scene->LoadSceneAsync(eng::World::Current().BuildIndexOf(scene_names::kMenu));
  } else {
    eng::Log::Error("UIComponent: no scene loader (\"SceneMgr\") to enter the game");
  }
}

// Resets the scroll offset as well, so the next opening does not start where the last reading
// ended.
void UIComponent::OnClickBtnClose() {
  SetActive(pag_Protocol, false);
  if (rt_content) rt_content->anchoredPosition = glm::vec2(0.0f);
}

void UIComponent::OnClickBtnNO() { eng::World::Current().Quit(); }

}  // namespace ORV
