#pragma once
// The Ohayoo vendor component, on the entry's child "OhayooSDK": Ohayoo requests go to the host as
// 400 + event id; answers 401, 402, 405, 407 reach the stored callbacks.
// ADInsterVideoCallback is declared with its direct entry but no operation stores into it and
// no answer invokes it.
#include "game/platform/vendor_sdk_component.hpp"

namespace ORV {

class OhayooSDKComponent final : public VendorSDKComponent {
 public:
  static constexpr int EVENT_INITAD = 1;
  static constexpr int EVENT_INITGAMECENTER = 2;
  static constexpr int EVENT_ADBANNER = 3;
  static constexpr int EVENT_ADINSERT = 4;
  static constexpr int EVENT_ADVIDEO = 5;
  static constexpr int EVENT_ADKAIPING = 6;
  static constexpr int EVENT_OYLOGIN = 7;
  static constexpr int EVENT_SwitchAccount = 8;
  static constexpr int EVENT_SwitchBindAccount = 9;
  static constexpr int EVENT_OPENPRIVACY = 10;

  OhayooSDKComponent() : VendorSDKComponent(400, "Ohayoo", "PLATFORM_Ohayoo") {}

  // One callback each, null until its request is made.
  PlatformCallback ADInitCallback;  // advert initialisation (answer event 1)
  PlatformCallback GameCenterCallback;  // game-centre initialisation (answer event 2)
  PlatformCallback ADVideoCallback;  // rewarded video (answer event 5)
  PlatformCallback ADInsterVideoCallback;  // insert video (answer event 8)
  PlatformCallback HWLoginCallback;  // account login (answer event 7)

  // Requests; every caller of the game passes a null payload (std::nullopt).
  void OhayooCommon(int eventid);
  void OhayooADInit(const JsonText& strJson, PlatformCallback callback);
  void OhayooGameCenterInit(const JsonText& str, PlatformCallback callback);
  void OhayooLogin(const JsonText& strJson, PlatformCallback callback);
  void OhayooADVideoPlay(const JsonText& str, PlatformCallback callback);

  void HandlerCallBack(int eventId, const eng::JsonValue& message) override;

  // Direct entries: invoke the stored callback with `code` when there is one.
  void OhayooADInitCallback(int code);
  void OhayooGameCenterCallback(int code);
  void OhayooADVideoCallback(int code);
  void OhayooADInsterVideoCallback(int code);
  void OhayooLoginCallback(int code);
};

}  // namespace ORV
