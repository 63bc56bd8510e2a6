#pragma once
// Makes an adapter for a platform. It always makes an Android package adapter, whatever the
// platform; the ad manager does not use it (it attaches its adapter by its own table).
#include <memory>

#include "game/ads/android_apk_sdk.hpp"
#include "game/ads/platform.hpp"

namespace ORV::ADFrame {

class ADSDKFactory {
 public:
  // A new adapter that belongs to no object until the caller attaches it.
  static std::unique_ptr<ADSDK> CreateADSDK(::Platform platform) {
    (void)platform;
    return std::make_unique<AndroidApkSDK>();
  }
};

}  // namespace ORV::ADFrame
