/*
 * Builds a canvas with a text area and refreshes it from the decision trace. The component sits on
 * the root object, while F9 switches only the child that holds the background and text. Each frame
 * compares the trace's version with the one last shown and rebuilds the text when they differ.
 */
#include "game/ads/ad_trace_panel.hpp"

#include <string>

#include "engine/input/input.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_trace.hpp"
#include "game/content/theme.hpp"

namespace ORV::ADFrame {

AdTracePanel* AdTracePanel::Make() {
  eng::World& world = eng::World::Current();
  // An object of this name without the panel component does not count as existing, and a new root
  // is made.
  if (eng::SceneObject* existing = world.FindByName(kObjectName))
    if (auto* panel = existing->GetComponent<AdTracePanel>()) return panel;
  eng::SceneObject* root = eng::SceneObject::Create(kObjectName);
  root->AddComponent<eng::UiRect>();
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->referenceSize = theme::ReferenceSize();
  canvas->matchHeight = 0.5f;

  eng::SceneObject* content = eng::SceneObject::Create("Content", root);
  auto* rect = content->AddComponent<eng::UiRect>();
  // Anchored from 55% to 100% of the height, the panel covers the upper 45% of the canvas.
  rect->anchorMin = {0.0f, 0.55f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->sizeDelta = {0.0f, 0.0f};
  auto* back = content->AddComponent<eng::Image>();
  back->color = theme::Colour("tracePanel");
  back->raycastTarget = false;  // never takes the presses meant for the game
  eng::SceneObject* label = eng::SceneObject::Create("Text", content);
  auto* labelRect = label->AddComponent<eng::UiRect>();
  labelRect->anchorMin = {0.0f, 0.0f};
  labelRect->anchorMax = {1.0f, 1.0f};
  labelRect->sizeDelta = {-40.0f, -40.0f};
  auto* text = label->AddComponent<eng::Text>();
  text->fontSize = theme::FontSize("trace");
  text->color = theme::Colour("text");
  text->alignment = eng::TextAlignment::TopLeft;
  text->raycastTarget = false;
  // Only the child is hidden. The root stays active so that Frame keeps running and can see the
  // key that shows the panel.
  content->SetActive(false);

  auto* panel = root->AddComponent<AdTracePanel>();
  panel->content = content;
  panel->text = text;
  world.KeepAcrossLoads(root);
  return panel;
}

void AdTracePanel::Frame() {
  if (eng::Input::Get().GetKeyDown(eng::Key::F9) && content) content->SetActive(!content->activeSelf());
  if (!content || !content->activeSelf() || !text) return;
  // Rebuilt only when the trace changed: an idle frame allocates nothing.
  if (AdTrace::Version() == shownVersion_) return;
  // Reached only while visible, so lines written while hidden are picked up when the panel opens.
  // The initial value, all bits set, differs from version 0 and makes the first pass draw the
  // heading even with no lines.
  shownVersion_ = AdTrace::Version();
  std::string all = "广告决策 (F9)\n";
  for (const std::string& line : AdTrace::Recent()) all += line + "\n";
  text->text = std::move(all);
}

}  // namespace ORV::ADFrame
