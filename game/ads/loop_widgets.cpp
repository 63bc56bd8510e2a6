#include "game/ads/loop_widgets.hpp"

#include "engine/ui/controls.hpp"
#include "game/ads/ad_mgr.hpp"

namespace ORV::ADFrame {

void LoopBannerStarter::FirstFrame() {
  if (ADMgr::HasLoopBanner) {
    eng::Log::Info("已经启动Loop Banner了");
  } else if (ADMgr* m = ADMgr::Instance()) {
    m->LoopBanner();
  }
}

void LoopBannerCancel::FirstFrame() {
  if (!ADMgr::HasLoopBanner) {
    eng::Log::Info("已经停止了Loop Banner");
  } else if (ADMgr* m = ADMgr::Instance()) {
    m->CancelLoopBanner();
  }
}

void LoopNativeStarter::FirstFrame() {
  if (ADMgr::HasLoopNative) {
    eng::Log::Info("已经启动LoopNative了");
  } else if (ADMgr* m = ADMgr::Instance()) {
    m->LoopNative();
  }
}

void LoopNativeCancel::FirstFrame() {
  if (!ADMgr::HasLoopNative) {
    eng::Log::Info("已经停止了Loop Native");
  } else if (ADMgr* m = ADMgr::Instance()) {
    m->CancelLoopNative();
  }
}

void LoopBannerBtn::FirstFrame() {
  // One shared handler for every such button: a free function compares equal to itself.
  if (auto* button = GetComponent<eng::Button>()) button->onClick.Add(&LoopBannerBtn::OnClick);
}

void LoopBannerBtn::OnClick() {
  ADMgr* m = ADMgr::Instance();
  if (!m) return;
  if (m->Platform == ::Platform::HuaweiRpkTest) {
    m->ShowBanner();
    return;
  }
  if (hasLoop) {
    eng::Log::Info("已经启动Loop Banner了");
    return;
  }
  m->LoopBanner();
  hasLoop = true;
}

}  // namespace ORV::ADFrame
