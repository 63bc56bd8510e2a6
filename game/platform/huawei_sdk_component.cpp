/*
 * Maps HUAWEI operations onto the shared vendor base class. A request stores its callback in the
 * member for that operation and then sends its event id through Request; HandlerCallBack later
 * uses the answer's event id to pick the same member. The direct entries reach those members with
 * a bare code and no message.
 */
#include "game/platform/huawei_sdk_component.hpp"

namespace ORV {

void HUAWEISDKComponent::HUAWEICommon(int eventid) { Common(eventid); }

// The callback is stored before the request goes out, so an answer arriving during the call would
// already find it. A second request before the answer replaces the first one's callback.
void HUAWEISDKComponent::HUAWEIADInit(const JsonText& strJson, PlatformCallback callback) {
  ADInitCallback = std::move(callback);
  Request("AD init", EVENT_INITAD, strJson);
}

void HUAWEISDKComponent::HUAWEIGameCenterInit(const JsonText& str, PlatformCallback callback) {
  GameCenterCallback = std::move(callback);
  Request("GameCenter Init", EVENT_INITGAMECENTER, str);
}

void HUAWEISDKComponent::HUAWEILogin(const JsonText& strJson, PlatformCallback callback) {
  HWLoginCallback = std::move(callback);
  Request("Login", EVENT_HWLOGIN, strJson);
}

void HUAWEISDKComponent::HUAWEIADVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADVideoCallback = std::move(callback);
  Request("video play ", EVENT_ADVIDEO, str);
}

void HUAWEISDKComponent::HUAWEIADInsterVideoPlay(const JsonText& str, PlatformCallback callback) {
  ADInsterVideoCallback = std::move(callback);
  Request("inster video play ", EVENT_ADINSERTVIDEO, str);
}

// The ids here are without the base of 300: host answer 307 is event 7, the login. Banner, insert
// and kaiping events have no callback and end in NoEventId.
void HUAWEISDKComponent::HandlerCallBack(int eventId, const eng::JsonValue& message) {
  switch (eventId) {
    case EVENT_INITAD: return Answer(ADInitCallback, eventId, message);
    case EVENT_INITGAMECENTER: return Answer(GameCenterCallback, eventId, message);
    case EVENT_ADVIDEO: return Answer(ADVideoCallback, eventId, message);
    case EVENT_HWLOGIN: return Answer(HWLoginCallback, eventId, message);
    case EVENT_ADINSERTVIDEO: return Answer(ADInsterVideoCallback, eventId, message);
    default: return NoEventId(eventId);
  }
}

void HUAWEISDKComponent::HUAWEIADInitCallback(int code) { Call(ADInitCallback, code); }
void HUAWEISDKComponent::HUAWEIGameCenterCallback(int code) { Call(GameCenterCallback, code); }
void HUAWEISDKComponent::HUAWEIADVideoCallback(int code) { Call(ADVideoCallback, code); }
void HUAWEISDKComponent::HUAWEIADInsterVideoCallback(int code) { Call(ADInsterVideoCallback, code); }
void HUAWEISDKComponent::HUAWEILoginCallback(int code) { Call(HWLoginCallback, code); }

}  // namespace ORV
