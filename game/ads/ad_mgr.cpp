#include "game/ads/ad_mgr.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/core.hpp"
#include "engine/core/resources.hpp"
#include "game/ads/ad_sdk.hpp"
#include "game/ads/ad_trace.hpp"
#include "game/ads/android_apk_sdk.hpp"
#include "game/ads/huawei_rpk_sdk.hpp"
#include "game/ads/kx_ad_limit.hpp"
#include "game/ads/nomal_ad_limit.hpp"
#include "game/ads/oppo_rpk_sdk.hpp"
#include "game/ads/vivo_rpk_sdk.hpp"
#include "game/ads/wm_oppo_rpk_ad_limit.hpp"
#include "game/ads/wm_vivo_rpk_ad_limit.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/ui/hud_mgr.hpp"


namespace ORV::ADFrame {

namespace {

const char* Answer(bool yes) { return yes ? "yes" : "no"; }

}  // namespace

ADMgr* ADMgr::Instance() {
  eng::World* world = eng::World::CurrentOrNull();
  if (!world) return nullptr;
  if (!instance) {
    if (ADMgr* found = world->FindFirst<ADMgr>()) {
      instance = found;
    } else {
      // Its creation runs OnInit, which makes it the instance; a second OnInit right after would
      // only repeat a missing asset's two lines.
      eng::SceneObject::Create("ADMgr")->AddComponent<ADMgr>();
      if (instance) world->KeepAcrossLoads(instance->object());
      return instance.get();
    }
    world->KeepAcrossLoads(instance->object());
  }
  instance->OnInit();
  return instance.get();
}

void ADMgr::Created() { OnInit(); }

void ADMgr::OnInit() {
  // A second manager removes itself, also after the first completed its initialisation (the
  // completed check alone would let a menu reload keep a duplicate with its own loops).
  if (instance && instance.get() != this) {
    eng::Destroy(object());
    return;
  }
  if (!instance && hasInit) {
    // The previous manager is gone with its object (a world torn down without its hooks): its
    // adapter and rules went with it.
    hasInit = false;
    CurSDK = nullptr;
    CurLimit = nullptr;
  }
  if (hasInit) return;
  instance = this;
  eng::World::Current().KeepAcrossLoads(object());

  if (!adParamSO) {
    eng::Log::Warning("广告参数为空，请检查ADSDK");
    adParamSO = eng::Resources::Load<AdParamScriptObject>(AdParamScriptObject::kResourcePath);
    if (!adParamSO) {
      eng::Log::Error("广告参数SO没找到");
      return;
    }
  }
  if (!selectedDatesSO)
    selectedDatesSO = eng::Resources::Load<SelectedDatesScriptObject>(SelectedDatesScriptObject::kResourcePath);

  const AdParam* record = adParamSO->GetAdParam(0);
  if (!record) {
    eng::Log::Error("广告参数SO没找到");
    return;
  }
  eng::Log::Info("获取广告参数，当前广告参数为：" + record->adName + "，当前平台为：" + ::ToString(record->platform));
  Platform = record->platform;
  ADLimitType = record->ADLimitType;

  AttachAdapter();
  AttachRules();
  CurSDK->OnInit(adParamSO);
  CurLimit->OnInit(adParamSO, selectedDatesSO);
  hasInit = true;
}

void ADMgr::AttachAdapter() {
  eng::SceneObject& o = *object();
  switch (Platform) {
    case ::Platform::VivoRpk: CurSDK = o.AddComponent<VivoRpkSDK>(); return;
    case ::Platform::OppoRpk: CurSDK = o.AddComponent<OppoRpkSDK>(); return;
    case ::Platform::HuaweiRpk:
    case ::Platform::HuaweiRpkTest: CurSDK = o.AddComponent<HuaweiRpkSDK>(); return;
    case ::Platform::VivoApk:
    case ::Platform::OppoApk:
    case ::Platform::HuaweiApk:
    case ::Platform::XiaomiApk: CurSDK = o.AddComponent<AndroidApkSDK>(); return;
    default: break;
  }
  // XiaomiRpk, Android and unknown values have no adapter of their own. The base adapter keeps
  // every later request safe: it logs, sends nothing and never rewards, as a quick-app build does.
  eng::Log::Error("平台 " + ::ToString(Platform) + " 没有广告适配器，使用基础适配器ADSDK：不请求广告，激励视频不发放奖励");
  CurSDK = o.AddComponent<ADSDK>();
}

void ADMgr::AttachRules() {
  if (CurLimit) {
    CurLimitName = "preset";
    return;
  }
  eng::SceneObject& o = *object();
  switch (ADLimitType) {
    case ADLimitType::KX开关屏蔽:
      CurLimit = o.AddComponent<KXADLimit>();
      CurLimitName = "KXADLimit";
      return;
    case ADLimitType::WMVivo开关屏蔽:
      CurLimit = o.AddComponent<WMVivoRpkADLimit>();
      CurLimitName = "WMVivoRpkADLimit";
      return;
    case ADLimitType::WMOppo开关屏蔽:
      CurLimit = o.AddComponent<WMOppoRpkAdLimit>();
      CurLimitName = "WMOppoRpkAdLimit";
      return;
    default:
      // 正常屏蔽, QP开关屏蔽 and any other value.
      CurLimit = o.AddComponent<NomalADLimit>();
      CurLimitName = "NomalADLimit";
      return;
  }
}

void ADMgr::FirstFrame() {
  if (instance.get() != this) return;  // a duplicate waiting for its destruction at the frame's end
  GetDevices();
  StartRoutine(BannerStarter());
  LoopNative();
}

void ADMgr::Destroyed() {
  // The adapter and the rules die with this object; nothing may keep pointing at them.
  if (instance && instance.get() != this) return;
  CurSDK = nullptr;
  CurLimit = nullptr;
  hasInit = false;
}

void ADMgr::GetDevices() { eng::Log::Info("现在是ANDROID"); }

eng::Routine ADMgr::BannerStarter() {
  co_await eng::WaitSeconds{3.0f};
  ShowBanner();
  HasLoopBanner = true;
  Invoke("LoopBanner", LoopBannerTime, [this] { LoopBanner(); });
}

void ADMgr::LoopBanner() { StartRoutine(BannerStarter()); }

void ADMgr::CancelLoopBanner() {
  HasLoopBanner = false;
  eng::Log::Info("CancelLoopBanner");
  CancelInvoke("LoopBanner");
}

void ADMgr::LoopNative() {
  ShowNative(NativeType::Other, false);
  HasLoopNative = true;
  Invoke("LoopNative", LoopNativeTime, [this] { LoopNative(); });
}

void ADMgr::CancelLoopNative() {
  HasLoopNative = false;
  eng::Log::Info("CancelLoopNative");
  CancelInvoke("LoopNative");
}

bool ADMgr::DropUninitialised(const char* request) {
  if (hasInit && CurSDK && CurLimit) return false;
  // One warning per kind until the manager initialises; the trace names every drop.
  unsigned bit = 0;
  const std::string r = request;
  if (r == "banner") bit = 1;
  if (r == "native") bit = 2;
  if (r == "video") bit = 4;
  if (!(warnedUninitialised & bit)) {
    warnedUninitialised |= bit;
    eng::Log::Warning(std::string("广告管理器未初始化（广告参数SO没找到），忽略") + request + "请求");
  }
  AdTrace::Line(std::string(request) + " | dropped: the manager is not initialised");
  return true;
}

void ADMgr::ShowBanner() {
  if (DropUninitialised("banner")) return;
  const bool allowed = CurLimit->CanShowBanner();
  // The trace's texts are made only while it is on: the loops call this in steady frames.
  if (AdTrace::Enabled()) AdTrace::Begin("banner", CurLimitName, std::string("CanShowBanner -> ") + Answer(allowed));
  if (allowed) CurSDK->ShowBannerAd();
  AdTrace::End();
}

void ADMgr::ShowNative(NativeType _nativeType, bool _hasEyeTip) {
  (void)_hasEyeTip;  // every caller passes false and nothing reads it
  // Written into a buffer of its own: the native loop runs in steady frames, which allocate nothing.
  const std::string type = ToString(_nativeType);  // a short name, kept inline
  char line[64];
  const int n = std::snprintf(line, sizeof line, "ORV_AD_Frame %s Native ", type.c_str());
  eng::Log::Info(std::string_view(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1))));
  if (DropUninitialised("native")) return;
  const bool trace = AdTrace::Enabled();
  if (_nativeType != NativeType::Other) {
    if (trace) AdTrace::Begin("native " + type, CurLimitName, "Result: requested without the rules");
    CurSDK->ShowNativeAd(_nativeType);
    AdTrace::End();
    return;
  }
  if (Platform == ::Platform::HuaweiRpkTest) {
    if (trace) AdTrace::Begin("native " + type, CurLimitName, "HuaweiRpkTest: never requested");
    AdTrace::End();
    return;
  }
  const bool allowed = CurLimit->CanShowOtherNative();
  if (trace) AdTrace::Begin("native " + type, CurLimitName, std::string("CanShowOtherNative -> ") + Answer(allowed));
  if (allowed) CurSDK->ShowNativeAd(_nativeType);
  AdTrace::End();
}

void ADMgr::ShowReward(std::function<void()> _rewardSuccess) {
  if (DropUninitialised("video")) return;
  AdTrace::Begin("video", CurLimitName, std::string("always requested (rules not asked)") +
                                             (_rewardSuccess ? "" : ", no reward action"));
  CurSDK->Reward(std::move(_rewardSuccess));
  AdTrace::End();
}

void ADMgr::RewardCurrency(CurrencyType _type) {
  ShowReward([_type] {
    int amount = 0;
    const char* content = nullptr;
    switch (_type) {
      case CurrencyType::Coin: amount = 1000, content = "恭喜获得 1000 金币"; break;
      case CurrencyType::Power: amount = 1, content = "恭喜获得 1 体力"; break;
      case CurrencyType::Diamond: amount = 100, content = "恭喜获得 100 钻石"; break;
    }
    if (!content) return;
    // The same as SetCurrency(Get + amount), saturating instead of overflowing.
    CurrencyMgr::AddResource(_type, amount);
    HUDMgr::ShowHUD(HUDMessage("获得", content));
  });
}

bool ADMgr::CanShowTreasure() { return CurLimit ? CurLimit->CanShowTreasure() : false; }

void ADMgr::ResetForTests() {
  instance = nullptr;
  CurSDK = nullptr;
  CurLimit = nullptr;
  CurLimitName.clear();
  ADLimitType = ADFrame::ADLimitType::正常屏蔽;
  LoopNativeTime = 30.0f;
  LoopBannerTime = 30.0f;
  HasLoopBanner = false;
  HasLoopNative = false;
  hasInit = false;
  warnedUninitialised = 0;
  ADSDK::ResetForTests();
  AdTrace::ResetForTests();
  // The rule sets' class-wide state (each also resets the base's).
  KXADLimit::ResetForTests();
  WMOppoRpkAdLimit::ResetForTests();
  WMVivoRpkADLimit::ResetForTests();
  OnLevelComplete().Clear();
  OnBannerShow().Clear();
  OnBannerError().Clear();
  OnBannerClose().Clear();
  OnBannerClick().Clear();
  OnNativeShow().Clear();
  OnNativeError().Clear();
  OnNativeClose().Clear();
  OnNativeClick().Clear();
  OnRewardShow().Clear();
  OnRewardError().Clear();
  OnRewardClose().Clear();
  OnRewardClick().Clear();
  OnRewardFinish().Clear();
}

// Raised only through the Invoke operations; nothing in the game calls them.
#define GLIDER_AD_EVENT(name) \
  Event<>& ADMgr::name() {    \
    static Event<> e;         \
    return e;                 \
  }                           \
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
