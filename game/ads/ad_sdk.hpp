#pragma once
// The base network adapter on the ad manager's object. It keeps the first record's ad unit ids,
// rotates through them, rate-limits native requests and logs; it sends nothing and never rewards,
// which is all a quick-app build does.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/native_type.hpp"

namespace ORV::ADFrame {

class ADSDK : public eng::Behaviour {
 public:
  const AdParamScriptObject* adParamScriptObject = nullptr;
  std::string appID;
  // Copies of the first record's arrays: the asset is read-only, so a copy reads the same, and it
  // cannot dangle when the asset library is reloaded.
  std::vector<std::string> BannerIDS{""};
  std::vector<std::string> NativeIDS{""};
  std::vector<std::string> RewardVideoIDS{""};
  int lastBannerIndex = -1;
  int lastNativeIndex = -1;
  int lastRewardIndex = -1;

  // Class-wide, seconds of the game clock: the last native request that passed, the minimum gap.
  inline static float lastRequestTime = 0.0f;
  inline static float requestInterval = 2.0f;

  virtual void OnInit(const AdParamScriptObject* _param);
  virtual void Login() {}
  virtual void CreateVideoAD();
  // `_rewardSuccess` may be empty; the base never calls it.
  virtual void Reward(std::function<void()> _rewardSuccess) { (void)_rewardSuccess; }
  virtual void ShowBannerAd();
  virtual void ShowNativeAd(NativeType _nativeType);

  // index + 1, or 0 when that is negative or not below `length` (also for an empty array).
  static int Rotate(int index, std::size_t length);
  // The id at `index`, or "" when the array has none there (an empty array in the asset).
  static const std::string& IdAt(const std::vector<std::string>& ids, int index);

  // For tests: the class-wide interval state back to its initial values.
  static void ResetForTests() {
    lastRequestTime = 0.0f;
    requestInterval = 2.0f;
  }
};

}  // namespace ORV::ADFrame
