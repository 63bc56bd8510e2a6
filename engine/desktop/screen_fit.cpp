/*
 * Places a fixed-size logical screen in a window, maps window points back through that placement,
 * and picks an opening window size. FitScreen holds the scaling rule and the other two functions
 * build on it.
 */
#include "engine/desktop/screen_fit.hpp"

#include <algorithm>

namespace eng {
namespace {
// Height left for the window manager's title bar and panels.
constexpr int kDecorationHeight = 40;
}  // namespace

ScreenBox FitScreen(glm::ivec2 logical, glm::ivec2 surface) {
  if (logical.x <= 0 || logical.y <= 0 || surface.x <= 0 || surface.y <= 0) return {};
  const float sx = static_cast<float>(surface.x) / static_cast<float>(logical.x);
  const float sy = static_cast<float>(surface.y) / static_cast<float>(logical.y);
  // The smaller ratio lets both axes fit: 1080 x 1920 in 1000 x 960 takes 0.5, giving a 540 x 960
  // box with x = 230.
  const float s = std::min(sx, sy);
  ScreenBox box;
  box.width = static_cast<float>(logical.x) * s;
  box.height = static_cast<float>(logical.y) * s;
  box.x = (static_cast<float>(surface.x) - box.width) * 0.5f;
  box.y = (static_cast<float>(surface.y) - box.height) * 0.5f;
  return box;
}

glm::vec2 WindowToScreen(glm::vec2 p, glm::ivec2 windowSize, glm::ivec2 logical) {
  const ScreenBox box = FitScreen(logical, windowSize);
  // An empty box would mean dividing by zero below.
  if (box.width <= 0.0f || box.height <= 0.0f) return glm::vec2(0.0f);
  const float lw = static_cast<float>(logical.x), lh = static_cast<float>(logical.y);
  // Flips y to match the box's bottom-left origin.
  const float fromBottom = static_cast<float>(windowSize.y) - p.y;
  const float x = (p.x - box.x) * lw / box.width;
  const float y = (fromBottom - box.y) * lh / box.height;
  return {std::clamp(x, 0.0f, lw), std::clamp(y, 0.0f, lh)};
}

glm::ivec2 DefaultWindowSize(glm::ivec2 logical, glm::ivec2 usable) {
  logical = glm::max(logical, glm::ivec2(1));
  const glm::ivec2 room(std::max(usable.x, 1), std::max(usable.y - kDecorationHeight, 1));
  for (int n = 1; n <= 16; ++n) {
    // Integer division can bring a very thin side to 0, hence the floor of 1 on return.
    const glm::ivec2 size = logical / n;
    if (size.x <= room.x && size.y <= room.y) return glm::max(size, glm::ivec2(1));
  }
  // A logical screen far larger than the desktop: fit it exactly.
  const ScreenBox box = FitScreen(logical, room);
  return glm::max(glm::ivec2(static_cast<int>(box.width), static_cast<int>(box.height)), glm::ivec2(1));
}

}  // namespace eng
