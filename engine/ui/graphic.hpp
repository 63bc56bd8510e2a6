#pragma once
// Drawn UI elements: images and text. Each fills the UiRect of its own object; only elements on
// an active object below an enabled canvas are drawn and can be hit by the pointer.
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/ui/rect.hpp"

namespace eng {

class Canvas;

class Graphic : public Behaviour {
 public:
  glm::vec4 color{1.0f};     // linear 0..1, alpha included
  bool raycastTarget = true;  // false: the pointer goes through this element

  UiRect* rect() const;
  // The nearest canvas on this object or above it (null: not drawn).
  Canvas* canvas() const;
  // color.a times the canvas groups' alphas (what the renderer draws with).
  float opacity() const;
};

enum class ImageFill { None, Horizontal, Vertical };

// Sprite names every backend draws without a picture: a disc, a ring and a rectangle with round
// corners, filling the image's rectangle (the round ones at its shorter side).
inline constexpr const char* kSpriteCircle = "Builtin/Circle";
inline constexpr const char* kSpriteRing = "Builtin/Ring";
inline constexpr const char* kSpriteRounded = "Builtin/Rounded";

class Image final : public Graphic {
 public:
  // Resource name of the picture ("UI/Icons/coin"); empty draws a plain rectangle of `color`.
  std::string sprite;
  // A filled image shows only fillAmount (0..1) of itself: from the left (Horizontal) or the
  // bottom (Vertical).
  ImageFill fill = ImageFill::None;
  float fillAmount = 1.0f;
};

// Where the text sits in its rectangle.
enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text final : public Graphic {
 public:
  std::string text;  // UTF-8 (the game's texts are Chinese)
  int fontSize = 14;  // canvas units
  TextAlignment alignment = TextAlignment::TopLeft;
  std::string font;  // resource name; empty: the default CJK font
};

// Code points of UTF-8 text; malformed bytes become U+FFFD each, so bad text still shows.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace eng
