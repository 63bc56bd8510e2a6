#pragma once
// The VIVO vendor component, on the entry's child "VIVOSDK": VIVO requests go to the host as
// 200 + event id; answers 201, 202, 205, 208 reach the stored callbacks.
#include "game/platform/vendor_sdk_component.hpp"

namespace ORV {

class VIVOSDKComponent final : public VendorSDKComponent {
 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_ADINSERTVIDEO = 8;
  static constexpr int EVENT_ADINSERTIMAGE = 9;
  static constexpr int EVENT_ADMODELVIEW = 10;
  static constexpr int EVENT_ADICON = 11;

  VIVOSDKComponent() : VendorSDKComponent(200, "VIVO", "PLATFORM_VIVO") {}

  // One callback each, null until its request is made.
  PlatformCallback ADInitCallback;  // advert initialisation (answer event 1)
  PlatformCallback GameCenterCallback;  // game-centre initialisation (answer event 2)
  PlatformCallback ADVideoCallback;  // rewarded video (answer event 5)
  PlatformCallback ADInsterVideoCallback;  // insert video (answer event 8)

  // Requests; every caller of the game passes a null payload (std::nullopt).
  void VIVOCommon(int eventid);
  void VIVOADInit(const JsonText& strJson, PlatformCallback callback);
  void VIVOGameCenterInit(const JsonText& str, PlatformCallback callback);
  void VIVOADVideoPlay(const JsonText& str, PlatformCallback callback);
  void VIVOADInsterVideoPlay(const JsonText& str, PlatformCallback callback);

  void HandlerCallBack(int eventId, const eng::JsonValue& message) override;

  // Direct entries: invoke the stored callback with `code` when there is one.
  void VIVOADInitCallback(int code);
  void VIVOGameCenterCallback(int code);
  void VIVOADVideoCallback(int code);
  void VIVOADInsterVideoCallback(int code);
};

}  // namespace ORV
