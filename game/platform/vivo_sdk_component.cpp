/*
 * Binds the VIVO operations to the shared request and answer code. Each request with a callback
 * stores it and sends its event, and HandlerCallBack later picks the same field by that event.
 */
#include "game/platform/vivo_sdk_component.hpp"

namespace ORV {

void VIVOSDKComponent::VIVOCommon(int eventid) { Common(eventid); }

void VIVOSDKComponent::VIVOADInit(const JsonText& strJson, PlatformCallback callback) {
  // Stored before sending, so the field is ready for whatever answer the request brings. A second
  // request of this kind replaces the first callback.
  ADInitCallback = std::move(callback);
  Request("AD init", EVENT_INITAD, strJson);
}

void VIVOSDKComponent::VIVOGameCenterInit(const JsonText& str, PlatformCallback callback) {
  GameCenterCallback = std::move(callback);
  Request("GameCenter Init", EVENT_INITGAMECENTER, str);
}

void VIVOSDKComponent::VIVOADVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADVideoCallback = std::move(callback);
  Request("video play ", EVENT_ADVIDEO, str);
}

void VIVOSDKComponent::VIVOADInsterVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADInsterVideoCallback = std::move(callback);
  Request("inster video play ", EVENT_ADINSERTVIDEO, str);
}

void VIVOSDKComponent::HandlerCallBack(int eventId, const eng::JsonValue& message) {
  // The base is already removed: answer 205 arrives as 5 and goes to ADVideoCallback. Events sent
  // through VIVOCommon, such as 6, have no case here and an answer to them is logged.
  switch (eventId) {
    case EVENT_INITAD: return Answer(ADInitCallback, eventId, message);
    case EVENT_INITGAMECENTER: return Answer(GameCenterCallback, eventId, message);
    case EVENT_ADVIDEO: return Answer(ADVideoCallback, eventId, message);
    case EVENT_ADINSERTVIDEO: return Answer(ADInsterVideoCallback, eventId, message);
    default: return NoEventId(eventId);
  }
}

// These bypass the message parsing but share the stored fields, so the callback stays stored
// afterwards.
void VIVOSDKComponent::VIVOADInitCallback(int code) { Call(ADInitCallback, code); }
void VIVOSDKComponent::VIVOGameCenterCallback(int code) { Call(GameCenterCallback, code); }
void VIVOSDKComponent::VIVOADVideoCallback(int code) { Call(ADVideoCallback, code); }
void VIVOSDKComponent::VIVOADInsterVideoCallback(int code) { Call(ADInsterVideoCallback, code); }

}  // namespace ORV
