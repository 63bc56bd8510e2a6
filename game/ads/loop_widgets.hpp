#pragma once
// Scene objects that start or stop the ad manager's loops when they come into play, and the
// loop-banner button. Each reads the manager's flag before reaching the manager, so a cancel on a
// scene that comes up before the manager exists only logs.
//
//   widget              flag set                        flag clear
//   LoopBannerStarter   "已经启动Loop Banner了"          LoopBanner()
//   LoopBannerCancel    CancelLoopBanner()              "已经停止了Loop Banner"
//   LoopNativeStarter   "已经启动LoopNative了"           LoopNative()
//   LoopNativeCancel    CancelLoopNative()              "已经停止了Loop Native"
//
// A LoopBannerStarter that comes up within the manager's first 3 s (before its first banner tick
// sets the flag) starts a second banner chain.
#include "engine/core/core.hpp"

namespace ORV::ADFrame {

class LoopBannerStarter : public eng::Behaviour {
 protected:
  void FirstFrame() override;
};

class LoopBannerCancel : public eng::Behaviour {
 protected:
  void FirstFrame() override;
};

class LoopNativeStarter : public eng::Behaviour {
 protected:
  void FirstFrame() override;
};

class LoopNativeCancel : public eng::Behaviour {
 protected:
  void FirstFrame() override;
};

// A button that starts one banner loop for the whole run (hasLoop is never reset, even after a
// cancel); on HuaweiRpkTest each click shows one banner through the rules instead.
class LoopBannerBtn : public eng::Behaviour {
 public:
  inline static bool hasLoop = false;
  static void OnClick();
  static void ResetForTests() { hasLoop = false; }

 protected:
  void FirstFrame() override;
};

}  // namespace ORV::ADFrame
