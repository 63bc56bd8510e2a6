/*
 * Connects OPPO operations to the shared vendor base class. Requests with a callback store it
 * first and then send their event id, and HandlerCallBack leads the answer back to that member.
 */
#include "game/platform/oppo_sdk_component.hpp"

namespace ORV {

void OPPOSDKComponent::OPPOCommon(int eventid) { Common(eventid); }

void OPPOSDKComponent::OPPOADInit(const JsonText& strJson, PlatformCallback callback) {
  ADInitCallback = std::move(callback);
  Request("AD init", EVENT_INITAD, strJson);
}

void OPPOSDKComponent::OPPOGameCenterInit(const JsonText& str, PlatformCallback callback) {
  GameCenterCallback = std::move(callback);
  Request("GameCenter Init", EVENT_INITGAMECENTER, str);
}

void OPPOSDKComponent::OPPOADVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADVideoCallback = std::move(callback);
  Request("video play ", EVENT_ADVIDEO, str);
}

// Insert video has its own event and callback, so its answer cannot complete a pending rewarded
// video: host answer 108 ends here, 105 in ADVideoCallback.
void OPPOSDKComponent::OPPOADInsterVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADInsterVideoCallback = std::move(callback);
  Request("inster video play ", EVENT_ADINSERTVIDEO, str);
}

// There is no login request in this component, so EVENT_OPPOLOGIN falls to NoEventId together with
// the banner, native, icon and more events.
void OPPOSDKComponent::HandlerCallBack(int eventId, const eng::JsonValue& message) {
  switch (eventId) {
    case EVENT_INITAD: return Answer(ADInitCallback, eventId, message);
    case EVENT_INITGAMECENTER: return Answer(GameCenterCallback, eventId, message);
    case EVENT_ADVIDEO: return Answer(ADVideoCallback, eventId, message);
    case EVENT_ADINSERTVIDEO: return Answer(ADInsterVideoCallback, eventId, message);
    default: return NoEventId(eventId);
  }
}

void OPPOSDKComponent::OPPOADInitCallback(int code) { Call(ADInitCallback, code); }
void OPPOSDKComponent::OPPOGameCenterCallback(int code) { Call(GameCenterCallback, code); }
void OPPOSDKComponent::OPPOADVideoCallback(int code) { Call(ADVideoCallback, code); }
void OPPOSDKComponent::OPPOADInsterVideoCallback(int code) { Call(ADInsterVideoCallback, code); }

}  // namespace ORV
