/*
 * Adds a strip of account buttons along the foot of the menu window, and a separate root object
 * that carries the behaviour reporter. AddComplianceContent builds the strip, then calls AddButton
 * once per button with the behaviour class as template argument. Only the buttons depend on the
 * window: the reporter is created even when the lookup fails.
 */
#include "game/content/compliance_content.hpp"

#include <string>

#include "engine/ui/ui.hpp"
#include "game/content/theme.hpp"
#include "game/compliance/account_buttons.hpp"
#include "game/report/game_behavior_mgr.hpp"

namespace {

// B is the behaviour that gives the button its action. It is added last, when the image, the
// button and the caption already exist on the object.
template <class B>
void AddButton(eng::SceneObject& strip, const char* name, float x, const char* caption) {
  eng::SceneObject* o = eng::SceneObject::Create(name, &strip);
  auto* rect = o->AddComponent<eng::UiRect>();
  rect->anchorMin = rect->anchorMax = {x, 0.5f};
  rect->sizeDelta = {300.0f, 90.0f};
  const theme::ButtonStyle& look = theme::Button("account");
  o->AddComponent<eng::Image>()->color = theme::Colour(look.background);
  o->AddComponent<eng::Button>();
  eng::SceneObject* text = eng::SceneObject::Create("Text", o);
  auto* textRect = text->AddComponent<eng::UiRect>();
  textRect->anchorMin = {0.0f, 0.0f};
  textRect->anchorMax = {1.0f, 1.0f};
  auto* t = text->AddComponent<eng::Text>();
  t->text = caption;
  t->fontSize = theme::FontSize(look.fontSize);
  t->color = theme::Colour(look.text);
  t->alignment = eng::TextAlignment::Center;
  t->raycastTarget = false;
  o->AddComponent<B>();
}

}  // namespace

void AddComplianceContent(eng::SceneObject& menuGroup) {
  if (eng::SceneObject* menu = menuGroup.Find("MenuWnd")) {
    eng::SceneObject* strip = eng::SceneObject::Create("AccountStrip", menu);
    auto* rect = strip->AddComponent<eng::UiRect>();
    // Spans the window's width; with the pivot on the bottom edge the strip reaches from 40 to 150
    // units above the window's foot.
    rect->anchorMin = {0.0f, 0.0f};
    rect->anchorMax = {1.0f, 0.0f};
    rect->pivot = {0.5f, 0.0f};
    rect->anchoredPosition = {0.0f, 40.0f};
    rect->sizeDelta = {0.0f, 110.0f};
    // The fractions are shares of the strip's width: at 1080 units the anchors fall at 216, 540
    // and 864, which leaves 24 units between buttons 300 wide.
    AddButton<ORV::PrivacyBtn>(*strip, "PrivacyBtn", 0.2f, "隐私政策");
    AddButton<ORV::MoreBtn>(*strip, "MoreBtn", 0.5f, "更多游戏");
    AddButton<ORV::LogOffBtn>(*strip, "LogOffBtn", 0.8f, "注销账号");
  } else {
    eng::Log::Error("menu content: the menu group has no \"MenuWnd\" for the account buttons");
  }
  eng::SceneObject::Create("GameBehaviorMgr")->AddComponent<ORV::GameBehaviorMgr>();
}
