/*
 * Connects Ohayoo operations to the shared vendor base class: each request with a callback stores
 * it and sends an event id, and HandlerCallBack matches the answer's id to the stored callback.
 */
#include "game/platform/ohayoo_sdk_component.hpp"

namespace ORV {

void OhayooSDKComponent::OhayooCommon(int eventid) { Common(eventid); }

void OhayooSDKComponent::OhayooADInit(const JsonText& strJson, PlatformCallback callback) {
  ADInitCallback = std::move(callback);
  Request("AD init", EVENT_INITAD, strJson);
}

void OhayooSDKComponent::OhayooGameCenterInit(const JsonText& str, PlatformCallback callback) {
  GameCenterCallback = std::move(callback);
  Request("GameCenter Init", EVENT_INITGAMECENTER, str);
}

// Login keeps its callback in HWLoginCallback, the member that the EVENT_OYLOGIN case and
// OhayooLoginCallback also use; the three have to stay in step.
void OhayooSDKComponent::OhayooLogin(const JsonText& strJson, PlatformCallback callback) {
  HWLoginCallback = std::move(callback);
  Request("Login", EVENT_OYLOGIN, strJson);
}

void OhayooSDKComponent::OhayooADVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADVideoCallback = std::move(callback);
  Request("video play ", EVENT_ADVIDEO, str);
}

// Event 8 is EVENT_SwitchAccount here, not the insert video as in the HUAWEI and OPPO components,
// so host answer 408 goes to NoEventId.
void OhayooSDKComponent::HandlerCallBack(int eventId, const eng::JsonValue& message) {
  switch (eventId) {
    case EVENT_INITAD: return Answer(ADInitCallback, eventId, message);
    case EVENT_INITGAMECENTER: return Answer(GameCenterCallback, eventId, message);
    case EVENT_ADVIDEO: return Answer(ADVideoCallback, eventId, message);
    case EVENT_OYLOGIN: return Answer(HWLoginCallback, eventId, message);
    default: return NoEventId(eventId);
  }
}

void OhayooSDKComponent::OhayooADInitCallback(int code) { Call(ADInitCallback, code); }
void OhayooSDKComponent::OhayooGameCenterCallback(int code) { Call(GameCenterCallback, code); }
void OhayooSDKComponent::OhayooADVideoCallback(int code) { Call(ADVideoCallback, code); }
void OhayooSDKComponent::OhayooADInsterVideoCallback(int code) { Call(ADInsterVideoCallback, code); }
void OhayooSDKComponent::OhayooLoginCallback(int code) { Call(HWLoginCallback, code); }

}  // namespace ORV
