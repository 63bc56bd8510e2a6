#pragma once
// The HUAWEI vendor component, on the entry's child "HUAWEISDK": HUAWEI requests go to the host as
// 300 + event id; answers 301, 302, 305, 307, 308 reach the stored callbacks.
#include "game/platform/vendor_sdk_component.hpp"

namespace ORV {

class HUAWEISDKComponent final : public VendorSDKComponent {
 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_HWLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;

  HUAWEISDKComponent() : VendorSDKComponent(300, "HUAWEI", "PLATFORM_HUAWEI") {}

  // One callback each, null until its request is made.
  PlatformCallback ADInitCallback;  // advert initialisation (answer event 1)
  PlatformCallback GameCenterCallback;  // game-centre initialisation (answer event 2)
  PlatformCallback ADVideoCallback;  // rewarded video (answer event 5)
  PlatformCallback ADInsterVideoCallback;  // insert video (answer event 8)
  PlatformCallback HWLoginCallback;  // account login (answer event 7)

  // Requests; every caller of the game passes a null payload (std::nullopt).
  void HUAWEICommon(int eventid);
  void HUAWEIADInit(const JsonText& strJson, PlatformCallback callback);
  void HUAWEIGameCenterInit(const JsonText& str, PlatformCallback callback);
  void HUAWEILogin(const JsonText& strJson, PlatformCallback callback);
  void HUAWEIADVideoPlay(const JsonText& str, PlatformCallback callback);
  void HUAWEIADInsterVideoPlay(const JsonText& str, PlatformCallback callback);

  void HandlerCallBack(int eventId, const eng::JsonValue& message) override;

  // Direct entries: invoke the stored callback with `code` when there is one.
  void HUAWEIADInitCallback(int code);
  void HUAWEIGameCenterCallback(int code);
  void HUAWEIADVideoCallback(int code);
  void HUAWEIADInsterVideoCallback(int code);
  void HUAWEILoginCallback(int code);
};

}  // namespace ORV
