/*
 * Shows, wires and serves the buttons that stores ask for. On the first frame a button subscribes
 * its click handler, and two of them also set their visibility from the channel or ad platform;
 * destruction removes the subscription. A click sends a request to a platform component or, for
 * account cancellation, opens a prompt whose confirm action wipes the settings and quits.
 */
#include "game/compliance/account_buttons.hpp"

#include "engine/settings/settings.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/platform/common_sdk_component.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
#include "game/report/game_behavior_mgr.hpp"
#include "game/ui/hud_mgr.hpp"

namespace ORV {
namespace {

// The ad manager's platform; nullopt without a manager.
std::optional<::Platform> AdPlatform() {
  if (ADFrame::ADMgr* ads = ADFrame::ADMgr::Instance()) return ads->Platform;
  return std::nullopt;
}

// The handler is subscribed under self as its key, which lets Unwire remove it without keeping a
// handle.
template <class B>
void Wire(B* self, void (B::*handler)()) {
  if (auto* button = self->template GetComponent<eng::Button>()) button->onClick.Subscribe(self, handler);
}

// The button holds a handler bound to self, so it must be removed before the behaviour goes away.
template <class B>
void Unwire(B* self) {
  if (auto* button = self->template GetComponent<eng::Button>()) button->onClick.UnsubscribeAll(self);
}

}  // namespace

bool LogOffBtn::ShownOnThisBuild() {
  if (PlatformMessage::mChannel == PlatformMessage::PLATFORM_HUAWEI) return true;
  const std::optional<::Platform> p = AdPlatform();
  // An empty optional equals no platform value, so without an ad manager both tests are false and
  // the button stays hidden.
  return p == ::Platform::HuaweiApk || p == ::Platform::HuaweiRpk;
}

void LogOffBtn::FirstFrame() {
  object()->SetActive(ShownOnThisBuild());
  // Wired even when just hidden, so Destroyed can unwire without asking about visibility.
  Wire(this, &LogOffBtn::OnClick);
}

void LogOffBtn::Destroyed() { Unwire(this); }

void LogOffBtn::OnClick() {
  HUDMessage message;
  message.Title = kTitle;
  message.Content = kContent;
  message.ConfirmText = kConfirmText;
  message.BtnShow = true;
  // Captures nothing and calls a static function, so confirming does not depend on this button
  // still existing.
  message.ConfirmAction = [] { CancelAccount(); };
  HUDMgr::ShowHUD(message);
}

void LogOffBtn::CancelAccount() {
  // A missing reporter does not hold up the deletion.
  if (GameBehaviorMgr* reporter = GameBehaviorMgr::Instance()) reporter->Stop();
  eng::SettingsStore& store = eng::SettingsStore::Current();
  store.DeleteAll();
  store.Close();
  eng::Log::Info("LogOffBtn: every stored setting deleted; quitting");
  eng::World::Current().Quit();
}

bool MoreBtn::ShownOnThisBuild() {
  if (PlatformMessage::mChannel == PlatformMessage::PLATFORM_OPPO) return true;
  // As in LogOffBtn, no ad manager means an empty optional, which compares unequal and hides the
  // button.
  return AdPlatform() == ::Platform::OppoApk;
}

void MoreBtn::FirstFrame() {
  object()->SetActive(ShownOnThisBuild());
  Wire(this, &MoreBtn::OnClick);
}

void MoreBtn::Destroyed() { Unwire(this); }

void MoreBtn::OnClick() {
  // Without the component the click only leaves an error in the log.
  if (OPPOSDKComponent* oppo = GameEntry::OPPOSDK()) {
    oppo->OPPOCommon(OPPOSDKComponent::EVENT_MORE);
  } else {
    eng::Log::Error("MoreBtn: no OPPO component (\"OPPOSDK\") for the more-games request");
  }
}

// Sets no visibility: the object stays as active as the scene made it.
void PrivacyBtn::FirstFrame() { Wire(this, &PrivacyBtn::OnClick); }

void PrivacyBtn::Destroyed() { Unwire(this); }

void PrivacyBtn::OnClick() {
  if (CommonSDKComponent* channel = GameEntry::CommonSDK()) {
    channel->SendVelaMessageToPlatform(-2, std::nullopt);
  } else {
    eng::Log::Error("PrivacyBtn: no host channel (\"CommonSDK\") for the privacy policy request");
  }
}

}  // namespace ORV
