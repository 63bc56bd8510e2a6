#pragma once
// The XiaoMi vendor component, on the entry's child "XiaoMiSDK": XiaoMi requests go to the host as
// 500 + event id; answers 501, 502, 505, 507 reach the stored callbacks.
// ADInsterVideoCallback is declared with its direct entry but no operation stores into it and
// no answer invokes it.
#include "game/platform/vendor_sdk_component.hpp"

namespace ORV {

class XiaoMiSDKComponent final : public VendorSDKComponent {
 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_OYLOGIN = 7;
  static constexpr int EVENT_NATIVE = 8;
  static constexpr int EVENT_ADNATIVEADVERSE = 9;

  XiaoMiSDKComponent() : VendorSDKComponent(500, "XiaoMi", "PLATFORM_XiaoMi") {}

  // One callback each, null until its request is made.
  PlatformCallback ADInitCallback;  // advert initialisation (answer event 1)
  PlatformCallback GameCenterCallback;  // game-centre initialisation (answer event 2)
  PlatformCallback ADVideoCallback;  // rewarded video (answer event 5)
  PlatformCallback ADInsterVideoCallback;  // insert video (answer event 8)
  PlatformCallback HWLoginCallback;  // account login (answer event 7)

  // Requests; every caller of the game passes a null payload (std::nullopt).
  void XiaoMiCommon(int eventid);
  void XiaoMiADInit(const JsonText& strJson, PlatformCallback callback);
  void XiaoMiGameCenterInit(const JsonText& str, PlatformCallback callback);
  void XiaoMiLogin(const JsonText& strJson, PlatformCallback callback);
  void XiaoMiADVideoPlay(const JsonText& str, PlatformCallback callback);

  void HandlerCallBack(int eventId, const eng::JsonValue& message) override;

  // Direct entries: invoke the stored callback with `code` when there is one.
  void XiaoMiADInitCallback(int code);
  void XiaoMiGameCenterCallback(int code);
  void XiaoMiADVideoCallback(int code);
  void XiaoMiADInsterVideoCallback(int code);
  void XiaoMiLoginCallback(int code);
};

}  // namespace ORV
