#pragma once
// A check of a screen's layout, over its object tree as it stands (built by code or read from a
// file alike): what a player would see cut off, off the screen or drawn over something else.
//
// An element is what is drawn: a Graphic, enabled, on an object active in the hierarchy, below a
// canvas, with a non-zero opacity (its colour's alpha times its canvas groups'), a non-empty text
// for a Text, and a rectangle with some area left after the RectClips above it and an Image's fill.
// Its area is that visible part, in screen pixels; for a Text that is measured, the block of its
// lines where the renderer puts them in the rectangle (a label's rectangle may be wider than its
// words: what a player sees is the words). Checked for every element:
//
//   text     a Text's text, laid out at its font size and wrapped at its rectangle's width as the
//            renderer does, fits the rectangle: no line wider, the lines no taller than it.
//   screen   the element lies inside the screen; one that spans the screen on an axis (a shade, a
//            backdrop, a hill along the bottom) may pass the two edges of that axis.
//   overlap  two sibling elements (elements on objects with the same parent) do not intersect,
//            unless one of them covers the whole screen, one of them holds the other whole and
//            carries no Button (a panel or a bar's track under its content), or one of them carries
//            LayoutOverlapAllowed.
//   inset    a Button on a panel (the element of its object's parent, or a sibling element that
//            holds it whole, as a sheet under its buttons) lies inside it, at least `minInset`
//            pixels from each of its edges (not flush with one), unless it spans the panel on that
//            axis (a button that is the whole strip).
//
// Each finding names the screen it was asked for (a scene or a template path: the file the screen
// comes from), the object's path below the walked root, and what is wrong. Main thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/rect.hpp"

namespace eng {

// Marks an object whose element is meant to lie over its siblings (a badge on an icon, a banner
// across a picture): the overlap check passes over its pairs.
class LayoutOverlapAllowed final : public Component {};

// How wide and tall a text is drawn: the block of lines, in pixels, of `text` (UTF-8) at
// `pixelSize`, wrapped at `wrapWidth` pixels.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual glm::ivec2 Measure(std::string_view text, int pixelSize, int wrapWidth) = 0;
};

struct LayoutCheckOptions {
  UiArea screen;                    // pixels: the reference screen the world is laid out for
  TextMeasure* measure = nullptr;   // null: texts are not checked
  float tolerance = 0.5f;           // pixels a rectangle may pass an edge by (rounding)
  float minInset = 2.0f;            // pixels between a button and its panel's edge
  // The screen an object below the walked root comes from when it is not its parent's (a copy of
  // a template placed under another screen's object): its findings name that screen, and their
  // paths start at it. Empty, or an empty answer: the parent's.
  std::function<std::string(const SceneObject&)> screenOf;
};

struct LayoutFinding {
  std::string screen;  // the scene or template the walked tree comes from
  std::string object;  // path of names below (and including) the walked root
  std::string problem;
  // "<screen>: <object>: <problem>"
  std::string ToString() const;
};

// Checks the tree under `root` (the root included) and appends what it finds to `out`.
void CheckLayout(const SceneObject& root, std::string_view screen, const LayoutCheckOptions& options,
                 std::vector<LayoutFinding>& out);

}  // namespace eng
