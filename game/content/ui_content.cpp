/*
 * Builds UI objects in code: placed rectangles, labels, window objects and root canvases. Label
 * positions its object through Place and takes its colour from the theme, while MakeRootCanvas
 * takes the reference size from there. MakeWindowObject gives each window an animation machine
 * made from the one asset that WindowAnimAsset builds and keeps.
 */
#include "game/content/ui_content.hpp"

#include "engine/ui/ui.hpp"
#include "game/content/theme.hpp"
#include "game/ui/on_ui_close.hpp"
#include "game/ui/on_ui_empty.hpp"
#include "game/ui/on_ui_open.hpp"

namespace ui_content {

using eng::SceneObject;

eng::UiRect* Place(SceneObject& o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  auto* rect = o.AddComponent<eng::UiRect>();
  // With both anchors on one point, sizeDelta is the full size; MakeWindowObject spreads them over
  // the parent instead and so uses zero.
  rect->anchorMin = rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}

eng::Text* Label(SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                 std::string text, int fontSize) {
  SceneObject* o = SceneObject::Create(name, &parent);
  Place(*o, anchor, position, size);
  auto* t = o->AddComponent<eng::Text>();
  t->text = std::move(text);
  t->fontSize = fontSize;
  // Looked up once, when the label is made; a theme loaded later does not recolour it.
  t->color = theme::Colour("text");
  t->alignment = eng::TextAlignment::Center;
  t->raycastTarget = false;
  return t;
}

std::shared_ptr<const eng::AnimMachineAsset> WindowAnimAsset() {
  // The initialiser runs on the first call only, and the result is const because all windows share
  // it.
  static const std::shared_ptr<const eng::AnimMachineAsset> asset = [] {
    using eng::AnimKey;
    using eng::AnimProperty;
    const float t = kWindowAnimSeconds;
    auto a = std::make_shared<eng::AnimMachineAsset>();
    a->name = "WindowAnim";
    a->defaultState = "Empty";
    a->AddState("Empty", 0.0f).AddBehaviour<OnUIEmpty>();
    a->AddState("OnShow", t, "Opened")
        .AddTrack(AnimProperty::Scale, {AnimKey(0.0f, 0.9f), AnimKey(t, 1.0f)})
        .AddTrack(AnimProperty::Opacity, {AnimKey(0.0f, 0.0f), AnimKey(t, 1.0f)});
    a->AddState("Opened", 0.0f, "Empty").AddBehaviour<OnUIOpen>();
    a->AddState("OnHide", t, "Reset")
        .AddTrack(AnimProperty::Scale, {AnimKey(0.0f, 1.0f), AnimKey(t, 0.9f)})
        .AddTrack(AnimProperty::Opacity, {AnimKey(0.0f, 1.0f), AnimKey(t, 0.0f)});
    // OnHide ends at scale 0.9 and opacity 0, so a single key at time 0 sets each back to 1 before
    // Closed runs its behaviour.
    a->AddState("Reset", 0.0f, "Closed")
        .AddTrack(AnimProperty::Scale, {AnimKey(0.0f, 1.0f)})
        .AddTrack(AnimProperty::Opacity, {AnimKey(0.0f, 1.0f)});
    a->AddState("Closed", 0.0f, "Empty").AddBehaviour<OnUIClose>();
    return std::shared_ptr<const eng::AnimMachineAsset>(std::move(a));
  }();
  return asset;
}

eng::SceneObject* MakeWindowObject(std::string name, eng::SceneObject* parent) {
  eng::SceneObject* o = eng::SceneObject::Create(std::move(name), parent);
  auto* rect = o->AddComponent<eng::UiRect>();
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->sizeDelta = {0.0f, 0.0f};
  o->AddComponent<eng::CanvasGroup>();
  o->AddComponent<eng::AnimMachine>(WindowAnimAsset());
  return o;
}

void MakeRootCanvas(SceneObject& o, int sortingOrder) {
  o.AddComponent<eng::UiRect>();
  auto* canvas = o.AddComponent<eng::Canvas>();
  canvas->sortingOrder = sortingOrder;
  canvas->referenceSize = theme::ReferenceSize();
  canvas->matchHeight = 0.5f;
}

}  // namespace ui_content
