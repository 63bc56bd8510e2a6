#include "game/ads/android_apk_sdk.hpp"

namespace ORV::ADFrame {

Admanager* AndroidApkSDK::AndroidApkMono() {
  if (!androidApkMono) androidApkMono = object()->AddComponent<Admanager>();
  return androidApkMono.get();
}

void AndroidApkSDK::Reward(std::function<void()> _rewardSuccess) { AndroidApkMono()->WatchVideo(std::move(_rewardSuccess)); }

void AndroidApkSDK::ShowBannerAd() { AndroidApkMono()->showBannerAD(); }

// The type is not passed on: the host shows one kind of native advert.
void AndroidApkSDK::ShowNativeAd(NativeType) { AndroidApkMono()->showNativeAD(); }

}  // namespace ORV::ADFrame
