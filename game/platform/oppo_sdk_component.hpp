#pragma once
// The OPPO vendor component, on the entry's child "OPPOSDK": OPPO requests go to the host as
// 100 + event id; answers 101, 102, 105, 108 reach the stored callbacks.
#include "game/platform/vendor_sdk_component.hpp"

namespace ORV {

class OPPOSDKComponent final : public VendorSDKComponent {
 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_OPPOLOGIN = 7;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_ADNATIVEADVERSE = 9;
  static constexpr int EVENT_ADNATIVEBANNER = 10;
  static constexpr int EVENT_ADICON = 11;
  static constexpr int EVENT_MORE = 12;

  OPPOSDKComponent() : VendorSDKComponent(100, "OPPO", "PLATFORM_OPPO") {}

  // One callback each, null until its request is made.
  PlatformCallback ADInitCallback;  // advert initialisation (answer event 1)
  PlatformCallback GameCenterCallback;  // game-centre initialisation (answer event 2)
  PlatformCallback ADVideoCallback;  // rewarded video (answer event 5)
  PlatformCallback ADInsterVideoCallback;  // insert video (answer event 8)

  // Requests; every caller of the game passes a null payload (std::nullopt).
  void OPPOCommon(int eventid);
  void OPPOADInit(const JsonText& strJson, PlatformCallback callback);
  void OPPOGameCenterInit(const JsonText& str, PlatformCallback callback);
  void OPPOADVideoPlay(const JsonText& str, PlatformCallback callback);
  void OPPOADInsterVideoPlay(const JsonText& str, PlatformCallback callback);

  void HandlerCallBack(int eventId, const eng::JsonValue& message) override;

  // Direct entries: invoke the stored callback with `code` when there is one.
  void OPPOADInitCallback(int code);
  void OPPOGameCenterCallback(int code);
  void OPPOADVideoCallback(int code);
  void OPPOADInsterVideoCallback(int code);
};

}  // namespace ORV
