#pragma once
// The adapter of Android package builds: every request goes to the host bridge Admanager, made on
// first use on the adapter's own object. No id rotation and no native interval here.
#include "game/ads/ad_sdk.hpp"
#include "game/ads/admanager.hpp"

namespace ORV::ADFrame {

class AndroidApkSDK final : public ADSDK {
 public:
  Admanager* AndroidApkMono();

  void Reward(std::function<void()> _rewardSuccess) override;
  void ShowBannerAd() override;
  void ShowNativeAd(NativeType _nativeType) override;

 private:
  eng::Ref<Admanager> androidApkMono;
};

}  // namespace ORV::ADFrame
