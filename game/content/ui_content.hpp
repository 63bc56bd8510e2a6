#pragma once
// Authored UI content shared by the scene builders, the templates and the tests: the windows'
// animation machine and the window objects built from it.
#include <memory>
#include <string>

#include "engine/anim/anim.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui.hpp"
#include "game/ui/type_name.hpp"

namespace ui_content {

// A rectangle on `o` anchored at one point of its parent.
eng::UiRect* Place(eng::SceneObject& o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
// A centred text child of `parent` that takes no presses (a label never hides what is under it).
eng::Text* Label(eng::SceneObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                 std::string text, int fontSize);

// Resource paths of the UI templates.
inline constexpr const char* kHudWndPath = "UI/Wnd/HUDWnd";
inline constexpr const char* kHudParentPath = "UI/Wnd/HUDParent";
inline constexpr const char* kLoadingWndPath = "UI/Wnds/LoadingWnd";

// Seconds of the open and of the hide animation.
inline constexpr float kWindowAnimSeconds = 0.2f;

// Canvas sorting orders above the window groups (0 menu, 200 in-game): the loading window covers
// the groups, prompt dialogs cover everything.
inline constexpr int kLoadingSortingOrder = 500;
inline constexpr int kHudSortingOrder = 1000;

// The machine every window plays. States:
//   "Empty"  idle, the default; carries OnUIEmpty (the window switches the machine off)
//   "OnShow" the open animation (scale 0.9 -> 1, fade in), then "Opened"
//   "Opened" carries OnUIOpen, then "Empty"
//   "OnHide" the hide animation (scale 1 -> 0.9, fade out), then "Reset"
//   "Reset"  puts scale and opacity back for the next showing, in the same frame, then "Closed"
//   "Closed" carries OnUIClose (the window hides itself), then "Empty"
std::shared_ptr<const eng::AnimMachineAsset> WindowAnimAsset();

// A full-screen window object below `parent`: rectangle, canvas group and the window machine.
// The caller adds the window behaviour (after its content, when that matters to its hooks).
eng::SceneObject* MakeWindowObject(std::string name, eng::SceneObject* parent);

// A window of class W in a window group: its window object, named after the class, and the
// behaviour on it.
template <class W>
W* AddWindow(eng::SceneObject& group) {
  return MakeWindowObject(ClassNameOf<W>(), &group)->template AddComponent<W>();
}

// The root canvas of a window group, the loading window or the prompt dialogs' parent: scaled
// from the theme's reference screen, drawn by `sortingOrder`.
void MakeRootCanvas(eng::SceneObject& o, int sortingOrder);

}  // namespace ui_content
