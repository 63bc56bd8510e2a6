/*
 * Builds the advert objects in code: a root object for the manager, and a styled button with a
 * caption hung under a given window. AddAdWidgets looks each window up by name and passes it to
 * AddNativeAdButton together with the advert type that suits it. A group that lacks one of the
 * windows gets no button there and no error.
 */
#include "game/content/ad_content.hpp"

#include "engine/ui/ui.hpp"
#include "game/content/theme.hpp"
#include "game/ads/ad_mgr.hpp"
#include "game/ads/ad_trace.hpp"
#include "game/ads/ad_trace_panel.hpp"
#include "game/ads/native_ad_widgets.hpp"

eng::SceneObject* AddAdManager() {
  eng::SceneObject* o = eng::SceneObject::Create("ADMgr");
  o->AddComponent<ORV::ADFrame::ADMgr>();
  if (ORV::ADFrame::AdTrace::Enabled()) ORV::ADFrame::AdTracePanel::Make();
  return o;
}

eng::SceneObject* AddNativeAdButton(eng::SceneObject& window, ORV::ADFrame::NativeType type) {
  eng::SceneObject* o = eng::SceneObject::Create("NativeAdBtn", &window);
  auto* rect = o->AddComponent<eng::UiRect>();
  // Top right, clear of the windows' own buttons.
  rect->anchorMin = rect->anchorMax = {1.0f, 1.0f};
  // Measured from the parent's top right corner with y up: 170 units to the left and 300 down.
  rect->anchoredPosition = {-170.0f, -300.0f};
  rect->sizeDelta = {260.0f, 100.0f};
  const theme::ButtonStyle& look = theme::Button("advert");
  o->AddComponent<eng::Image>()->color = theme::Colour(look.background);
  o->AddComponent<eng::Button>();
  o->AddComponent<ORV::ADFrame::NativeAdBtn>()->nativeType = type;
  eng::SceneObject* label = eng::SceneObject::Create("Text", o);
  auto* labelRect = label->AddComponent<eng::UiRect>();
  // Corner-to-corner anchors with a zero sizeDelta give the caption exactly the button's size.
  labelRect->anchorMin = {0.0f, 0.0f};
  labelRect->anchorMax = {1.0f, 1.0f};
  labelRect->sizeDelta = {0.0f, 0.0f};
  auto* text = label->AddComponent<eng::Text>();
  text->text = "精彩推荐";
  text->fontSize = theme::FontSize(look.fontSize);
  text->color = theme::Colour(look.text);
  text->alignment = eng::TextAlignment::Center;
  // The caption covers the whole button, so it must not catch the press itself.
  text->raycastTarget = false;
  return o;
}

void AddAdWidgets(eng::SceneObject& inGameGroup) {
  if (eng::SceneObject* pause = inGameGroup.Find("PauseWnd")) AddNativeAdButton(*pause, ORV::ADFrame::NativeType::Pause);
  if (eng::SceneObject* result = inGameGroup.Find("ResultWnd"))
    AddNativeAdButton(*result, ORV::ADFrame::NativeType::Result);
}
