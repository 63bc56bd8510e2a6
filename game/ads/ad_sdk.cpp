/*
 * Keeps one rotating position per kind of advert unit; a request first advances its position, then
 * looks up the id there. The indexes start at -1, so the first step lands on id 0.
 */
#include "game/ads/ad_sdk.hpp"

#include "game/ads/ad_trace.hpp"

namespace ORV::ADFrame {

int ADSDK::Rotate(int index, std::size_t length) {
  // Widened before adding, so the largest int cannot overflow. With length 3, index 1 gives 2 and
  // index 2 gives 0.
  const long long next = static_cast<long long>(index) + 1;
  if (next < 0 || static_cast<unsigned long long>(next) >= length) return 0;
  return static_cast<int>(next);
}

const std::string& ADSDK::IdAt(const std::vector<std::string>& ids, int index) {
  static const std::string kNone;
  if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) return kNone;
  return ids[static_cast<std::size_t>(index)];
}

void ADSDK::OnInit(const AdParamScriptObject* _param) {
  adParamScriptObject = _param;
  if (const AdParam* record = _param ? _param->GetAdParam(0) : nullptr) {
    appID = record->appID;
    BannerIDS = record->BannerIDS;
    NativeIDS = record->NativeIDS;
    RewardVideoIDS = record->RewardVideoIDS;
  }
  // Runs after the lists are copied, because the rotation needs the length of RewardVideoIDS.
  CreateVideoAD();
}

void ADSDK::CreateVideoAD() { lastRewardIndex = Rotate(lastRewardIndex, RewardVideoIDS.size()); }

void ADSDK::ShowBannerAd() {
  lastBannerIndex = Rotate(lastBannerIndex, BannerIDS.size());
  const std::string& id = IdAt(BannerIDS, lastBannerIndex);
  eng::Log::Info("请求调用Banner - 当前BannerID===" + id);
  AdTrace::Sent("base adapter, id \"" + id + "\", nothing sent");
}

void ADSDK::ShowNativeAd(NativeType _nativeType) {
  const float now = static_cast<float>(eng::GameTime());
  // A request passed at 10.0 s blocks one at 11.5 s and allows one at 12.0 s. Refused requests
  // change neither the time nor the rotation.
  if (now - lastRequestTime < requestInterval) {
    eng::Log::Info("请求间隔未到，暂不调用原生广告");
    AdTrace::Sent("base adapter, refused by the 2 s native interval");
    return;
  }
  lastNativeIndex = Rotate(lastNativeIndex, NativeIDS.size());
  const std::string& id = IdAt(NativeIDS, lastNativeIndex);
  eng::Log::Info("请求调用" + ToString(_nativeType) + "原生 - 当前NativeID===" + id);
  lastRequestTime = now;
  AdTrace::Sent("base adapter, id \"" + id + "\", nothing sent");
}

}  // namespace ORV::ADFrame
