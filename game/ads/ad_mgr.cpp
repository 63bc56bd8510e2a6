// Placeholder bodies so that callers link while the manager is being written; replaced by the
// manager itself.
#include "game/ads/ad_mgr.hpp"

namespace ORV::ADFrame {

ADMgr* ADMgr::Instance() { return instance.get(); }
void ADMgr::ShowBanner() {}
void ADMgr::ShowNative(NativeType, bool) {}
void ADMgr::ShowReward(std::function<void()>) {}
void ADMgr::RewardCurrency(CurrencyType) {}
bool ADMgr::CanShowTreasure() { return false; }
void ADMgr::LoopBanner() {}
void ADMgr::CancelLoopBanner() {}
void ADMgr::LoopNative() {}
void ADMgr::CancelLoopNative() {}
void ADMgr::OnInit() {}
void ADMgr::GetDevices() {}
void ADMgr::Created() { instance = eng::Ref<ADMgr>(this); }
void ADMgr::FirstFrame() {}
void ADMgr::ResetForTests() {}

#define GLIDER_AD_EVENT(name)       \
  Event<>& ADMgr::name() {          \
    static Event<> e;               \
    return e;                       \
  }                                 \
  void ADMgr::Invoke##name() { name().Invoke(); }
GLIDER_AD_EVENT(OnLevelComplete)
GLIDER_AD_EVENT(OnBannerShow)
GLIDER_AD_EVENT(OnBannerError)
GLIDER_AD_EVENT(OnBannerClose)
GLIDER_AD_EVENT(OnBannerClick)
GLIDER_AD_EVENT(OnNativeShow)
GLIDER_AD_EVENT(OnNativeError)
GLIDER_AD_EVENT(OnNativeClose)
GLIDER_AD_EVENT(OnNativeClick)
GLIDER_AD_EVENT(OnRewardShow)
GLIDER_AD_EVENT(OnRewardError)
GLIDER_AD_EVENT(OnRewardClose)
GLIDER_AD_EVENT(OnRewardClick)
GLIDER_AD_EVENT(OnRewardFinish)
#undef GLIDER_AD_EVENT

}  // namespace ORV::ADFrame
