/*
 * Binds the XiaoMi operations to the shared request and answer code. Each request with a callback
 * stores it before sending, and HandlerCallBack picks the field by the event that comes back.
 */
#include "game/platform/xiaomi_sdk_component.hpp"

namespace ORV {

void XiaoMiSDKComponent::XiaoMiCommon(int eventid) { Common(eventid); }

void XiaoMiSDKComponent::XiaoMiADInit(const JsonText& strJson, PlatformCallback callback) {
  ADInitCallback = std::move(callback);
  Request("AD init", EVENT_INITAD, strJson);
}

void XiaoMiSDKComponent::XiaoMiGameCenterInit(const JsonText& str, PlatformCallback callback) {
  GameCenterCallback = std::move(callback);
  Request("GameCenter Init", EVENT_INITGAMECENTER, str);
}

// The callback goes into HWLoginCallback, the field that answer event 7 reads; login is sent as
// 500 + 7 = 507.
void XiaoMiSDKComponent::XiaoMiLogin(const JsonText& strJson, PlatformCallback callback) {
  HWLoginCallback = std::move(callback);
  Request("Login", EVENT_OYLOGIN, strJson);
}

void XiaoMiSDKComponent::XiaoMiADVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADVideoCallback = std::move(callback);
  Request("video play ", EVENT_ADVIDEO, str);
}

// Event ids arrive without the base. Event 8 is EVENT_NATIVE for this vendor and has no case, so
// an answer 508 ends in the error line, unlike VIVO's 208.
void XiaoMiSDKComponent::HandlerCallBack(int eventId, const eng::JsonValue& message) {
  switch (eventId) {
    case EVENT_INITAD: return Answer(ADInitCallback, eventId, message);
    case EVENT_INITGAMECENTER: return Answer(GameCenterCallback, eventId, message);
    case EVENT_ADVIDEO: return Answer(ADVideoCallback, eventId, message);
    case EVENT_OYLOGIN: return Answer(HWLoginCallback, eventId, message);
    default: return NoEventId(eventId);
  }
}

// Direct calls take the code as given and do nothing while the field is empty.
void XiaoMiSDKComponent::XiaoMiADInitCallback(int code) { Call(ADInitCallback, code); }
void XiaoMiSDKComponent::XiaoMiGameCenterCallback(int code) { Call(GameCenterCallback, code); }
void XiaoMiSDKComponent::XiaoMiADVideoCallback(int code) { Call(ADVideoCallback, code); }
void XiaoMiSDKComponent::XiaoMiADInsterVideoCallback(int code) { Call(ADInsterVideoCallback, code); }
void XiaoMiSDKComponent::XiaoMiLoginCallback(int code) { Call(HWLoginCallback, code); }

}  // namespace ORV
