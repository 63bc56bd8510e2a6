/*
 * Sends advert requests to the vendor component of the channel in PlatformMessage::mChannel.
 * Banner and native requests share one dispatcher and are sent as event numbers with no callback.
 * A video request carries a callback, and its answer decides whether the caller's action runs.
 * Each video request has its own ticket, shared between the callback and pendingVideo_, which
 * limits it to one answer and lets a newer request cancel it.
 */
#include "game/ads/admanager.hpp"

#include <string>

#include "game/ads/ad_trace.hpp"
#include "game/platform/game_entry.hpp"
#include "game/platform/huawei_sdk_component.hpp"
#include "game/platform/oppo_sdk_component.hpp"
#include "game/platform/platform_message.hpp"
#include "game/platform/vivo_sdk_component.hpp"
#include "game/platform/xiaomi_sdk_component.hpp"

namespace ORV::ADFrame {

namespace {

// The vendor component of `channel` from the registry, or null with an error naming what is
// missing (no start scene ran: the autoplay's direct start, unit tests).
template <class C>
C* Vendor(C* component, const char* name, const char* request) {
  if (!component) {
    eng::Log::Error(std::string("Admanager: ") + name + " 不存在，" + request + "未发送");
    AdTrace::Sent(std::string(name) + " missing, nothing sent");
  }
  return component;
}

void TraceCommon(const char* vendor, int base, int eventid) {
  if (!AdTrace::Enabled()) return;  // the ad loops come here in steady frames: no text while off
  // Adds the vendor's base to the event number for the trace text only: HUAWEI event 3 reads as
  // 300 + 3 = 303. The component itself receives the plain 3.
  AdTrace::Sent(std::string(vendor) + "Common(" + std::to_string(eventid) + ") sent " + std::to_string(base + eventid));
}

void TraceNoChannel() {
  if (!AdTrace::Enabled()) return;
  AdTrace::Sent("channel " + std::to_string(PlatformMessage::mChannel) + " has no advert requests, nothing sent");
}

// Takes separate event numbers because the channels do not number alike; HUAWEI and XiaoMi share
// otherEvent. A native request is 10 on VIVO and 4 on the others.
void Common(int oppoEvent, int vivoEvent, int otherEvent, const eng::Ref<eng::SceneObject>& top,
            const char* request) {
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      // Only the OPPO channel looks at top; while it is set, the request ends here before the
      // component is looked up.
      if (top) {
        AdTrace::Sent("OPPO top set, nothing sent");
        return;
      }
      if (auto* v = Vendor(GameEntry::OPPOSDK(), "OPPOSDK", request)) {
        v->OPPOCommon(oppoEvent);
        TraceCommon("OPPO", 100, oppoEvent);
      }
      return;
    case PlatformMessage::PLATFORM_VIVO:
      if (auto* v = Vendor(GameEntry::VIVOSDK(), "VIVOSDK", request)) {
        v->VIVOCommon(vivoEvent);
        TraceCommon("VIVO", 200, vivoEvent);
      }
      return;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (auto* v = Vendor(GameEntry::HUAWEISDK(), "HUAWEISDK", request)) {
        v->HUAWEICommon(otherEvent);
        TraceCommon("HUAWEI", 300, otherEvent);
      }
      return;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (auto* v = Vendor(GameEntry::XiaoMiSDK(), "XiaoMiSDK", request)) {
        v->XiaoMiCommon(otherEvent);
        TraceCommon("XiaoMi", 500, otherEvent);
      }
      return;
    default:
      TraceNoChannel();
      return;
  }
}

}  // namespace

void Admanager::showBannerAD() {
  eng::Log::Info("VELA_ANDROID banner");
  Common(3, 3, 3, top, "banner");
}

void Admanager::showNativeAD() {
  eng::Log::Info("VELA_ANDROID 原生");
  Common(4, 10, 4, top, "原生广告");
}

void Admanager::WatchVideo(std::function<void()> action) {
  eng::Log::Info("观看视频");
  // At most one video request may still pay. Settling the old ticket makes its callback ignore a
  // late answer, so watching one video cannot grant two rewards.
  if (pendingVideo_ && !pendingVideo_->settled) {
    pendingVideo_->settled = true;
    eng::Log::Warning("激励视频: 上一个视频请求尚未应答，已被新的请求取代，不再发放奖励");
    AdTrace::Sent("the older unanswered video request is forfeited");
  }
  // Shared ownership lets the callback read its ticket after pendingVideo_ has moved on to a newer
  // one.
  auto ticket = std::make_shared<VideoTicket>();
  // One-shot: the vendor component keeps this callback after calling it, and the host may answer
  // twice; only the first answer after this request counts.
  PlatformCallback once = [self = eng::Ref<Admanager>(this), ticket, action = std::move(action)](int code) {
    if (ticket->settled) {
      eng::Log::Warning("激励视频: 忽略重复或作废的应答 " + std::to_string(code));
      AdTrace::Line("video answer " + std::to_string(code) + " ignored (already answered or forfeited)");
      return;
    }
    // Settled whatever the code and before the action runs, so an action that asks for another
    // video does not find this one pending. If the answers are 0 and then 1, the first ends the
    // request and the second pays nothing.
    ticket->settled = true;
    AdTrace::Line("video answer " + std::to_string(code) + (code == 1 ? " -> reward" : " -> no reward"));
    if (code == 1 && self) self->videoReward(action);
  };
  auto sendVia = [&](auto* vendor, const char* name, int id, auto play) {
    // Without the component the request stops here: it never becomes pending and its action is not
    // called.
    if (!Vendor(vendor, name, "激励视频")) return;
    // Stored before the play call, so an answer arriving during that call settles the ticket
    // already held as pending.
    pendingVideo_ = ticket;
    (vendor->*play)(std::nullopt, once);
    AdTrace::Sent(std::string(name) + " video play sent " + std::to_string(id));
  };
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      sendVia(GameEntry::OPPOSDK(), "OPPOSDK", 105, &OPPOSDKComponent::OPPOADVideoPlay);
      return;
    case PlatformMessage::PLATFORM_VIVO:
      sendVia(GameEntry::VIVOSDK(), "VIVOSDK", 205, &VIVOSDKComponent::VIVOADVideoPlay);
      return;
    case PlatformMessage::PLATFORM_HUAWEI:
      sendVia(GameEntry::HUAWEISDK(), "HUAWEISDK", 305, &HUAWEISDKComponent::HUAWEIADVideoPlay);
      return;
    case PlatformMessage::PLATFORM_XiaoMi:
      sendVia(GameEntry::XiaoMiSDK(), "XiaoMiSDK", 505, &XiaoMiSDKComponent::XiaoMiADVideoPlay);
      return;
    default:
      TraceNoChannel();
      return;
  }
}

void Admanager::videoReward(const std::function<void()>& action) {
  eng::Log::Info("激励视频");
  // An empty action is accepted, since calling an empty std::function would throw.
  if (action) action();
}

}  // namespace ORV::ADFrame
