#include "game/ads/native_ad_widgets.hpp"

#include "game/ads/ad_mgr.hpp"

namespace ORV::ADFrame {

void NativeAdBtn::FirstFrame() {
  currentBtn = GetComponent<eng::Button>();
  if (currentBtn) currentBtn->onClick.Subscribe(this, &NativeAdBtn::OnClick);
}

void NativeAdBtn::Destroyed() {
  if (currentBtn) currentBtn->onClick.Unsubscribe(this, &NativeAdBtn::OnClick);
}

void NativeAdBtn::OnClick() {
  if (ADMgr* m = ADMgr::Instance()) m->ShowNative(nativeType, false);
}

void NativeAdToggle::FirstFrame() {
  btn = GetComponent<eng::Toggle>();
  if (btn) btn->onValueChanged.Subscribe(this, &NativeAdToggle::OnValueChange);
}

void NativeAdToggle::Destroyed() {
  if (btn) btn->onValueChanged.Unsubscribe(this, &NativeAdToggle::OnValueChange);
}

void NativeAdToggle::OnValueChange(bool _changeValue) {
  if (!_changeValue) return;
  if (ADMgr* m = ADMgr::Instance()) m->ShowNative(nativeType, false);
}

}  // namespace ORV::ADFrame
