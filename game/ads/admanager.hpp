#pragma once
// The host bridge of Android package builds: banner, native and rewarded-video requests become
// calls on the vendor component of the store the game was built for (PlatformMessage::mChannel).
//
//   channel      banner          native           video
//   1 OPPO       OPPOCommon(3)   OPPOCommon(4)    OPPOADVideoPlay     (banner/native only while top is empty)
//   2 VIVO       VIVOCommon(3)   VIVOCommon(10)   VIVOADVideoPlay
//   3 HUAWEI     HUAWEICommon(3) HUAWEICommon(4)  HUAWEIADVideoPlay
//   5 XiaoMi     XiaoMiCommon(3) XiaoMiCommon(4)  XiaoMiADVideoPlay
//   0, 4, other  nothing         nothing          nothing
//
// A watched video pays once: the vendor component keeps its stored callback after an answer, so the
// callback handed to it is one-shot. The host's answer names only the event, not the request, so
// the newest video request takes the next answer; a request made while an older one is unanswered
// forfeits the older one (logged), and every later answer is logged and ignored.
#include <functional>
#include <memory>

#include "engine/core/core.hpp"

namespace ORV::ADFrame {

class Admanager : public eng::Behaviour {
 public:
  eng::Ref<eng::SceneObject> top;  // empty in operation; while set, OPPO banners and natives are not sent

  void showBannerAD();
  void showNativeAD();
  void WatchVideo(std::function<void()> action);

 private:
  struct VideoTicket {
    bool settled = false;  // answered, or forfeited by a newer request
  };
  void videoReward(const std::function<void()>& action);
  std::shared_ptr<VideoTicket> pendingVideo_;
};

}  // namespace ORV::ADFrame
