#pragma once
// The single entry point of the advertising framework: banners, natives, rewarded videos, currency
// for a watched video, and whether the treasure chest may appear.
//
//   ADMgr* ads = ADMgr::Instance();
//   if (ads) ads->ShowReward([] { CurrencyMgr::AddResource(CurrencyType::Coin, 233); });
#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "game/ads/ad_limit.hpp"
#include "game/ads/ad_limit_type.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/native_type.hpp"
#include "game/ads/platform.hpp"
#include "game/ads/selected_dates_script_object.hpp"
#include "game/core/callback.hpp"
#include "game/economy/currency_type.hpp"

namespace ORV::ADFrame {

class ADSDK;

class ADMgr : public eng::Behaviour {
 public:
  // The one manager: found among the loaded scenes, else made on a new object "ADMgr"; kept across
  // scene loads and initialised again while that has not completed (missing parameter asset).
  // nullptr only when there is no world.
  static ADMgr* Instance();

  ::Platform Platform = ::Platform::VivoApk;
  const AdParamScriptObject* adParamSO = nullptr;
  const SelectedDatesScriptObject* selectedDatesSO = nullptr;

  inline static ADSDK* CurSDK = nullptr;
  inline static ADLimit* CurLimit = nullptr;
  inline static ORV::ADFrame::ADLimitType ADLimitType = ORV::ADFrame::ADLimitType::正常屏蔽;
  inline static float LoopNativeTime = 30.0f;
  inline static float LoopBannerTime = 30.0f;
  inline static bool HasLoopBanner = false;
  inline static bool HasLoopNative = false;
  inline static bool hasInit = false;

  void ShowBanner();
  void ShowNative(NativeType _nativeType, bool _hasEyeTip);
  void ShowReward(std::function<void()> _rewardSuccess);
  virtual void RewardCurrency(CurrencyType _type);
  bool CanShowTreasure();
  void LoopBanner();
  void CancelLoopBanner();
  void LoopNative();
  void CancelLoopNative();
  virtual void OnInit();
  virtual void GetDevices();
  virtual void Login() {}
  virtual void CreateVideoAD() {}

  static Event<>& OnLevelComplete();
  static Event<>& OnBannerShow();
  static Event<>& OnBannerError();
  static Event<>& OnBannerClose();
  static Event<>& OnBannerClick();
  static Event<>& OnNativeShow();
  static Event<>& OnNativeError();
  static Event<>& OnNativeClose();
  static Event<>& OnNativeClick();
  static Event<>& OnRewardShow();
  static Event<>& OnRewardError();
  static Event<>& OnRewardClose();
  static Event<>& OnRewardClick();
  static Event<>& OnRewardFinish();
  static void InvokeOnLevelComplete();
  static void InvokeOnBannerShow();
  static void InvokeOnBannerError();
  static void InvokeOnBannerClose();
  static void InvokeOnBannerClick();
  static void InvokeOnNativeShow();
  static void InvokeOnNativeError();
  static void InvokeOnNativeClose();
  static void InvokeOnNativeClick();
  static void InvokeOnRewardShow();
  static void InvokeOnRewardError();
  static void InvokeOnRewardClose();
  static void InvokeOnRewardClick();
  static void InvokeOnRewardFinish();

  // The rule set attached by OnInit, for log lines ("NomalADLimit", ...; "preset" when CurLimit was
  // set before OnInit).
  inline static std::string CurLimitName;

  // For tests: the class-wide state back to its initial values.
  static void ResetForTests();

 protected:
  void Created() override;
  void FirstFrame() override;
  void Destroyed() override;

 private:
  // Waits 3 s, shows a banner, sets HasLoopBanner and schedules the next LoopBanner.
  eng::Routine BannerStarter();
  // A request while OnInit has not completed: dropped, with one warning per kind of request.
  static bool DropUninitialised(const char* request);
  void AttachAdapter();
  void AttachRules();

  inline static eng::Ref<ADMgr> instance;
  inline static unsigned warnedUninitialised = 0;
};

}  // namespace ORV::ADFrame
