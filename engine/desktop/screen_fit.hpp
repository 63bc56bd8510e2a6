#pragma once
// How the game's logical screen (World::screenWidth x screenHeight, e.g. 1080 x 1920) sits in a
// desktop window: scaled uniformly to the largest size that fits and centred, with bars on the
// other axis when the window's shape differs. The world keeps its logical size; only the window
// and the GL viewport use window or drawable units.
#include <glm/glm.hpp>

namespace eng {

// The logical screen's area inside a surface (window points or drawable pixels), measured from
// the surface's bottom-left corner.
struct ScreenBox {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

// The centred, aspect-keeping box of a `logical` screen in a `surface`. Degenerate sizes give an
// empty box at the origin.
ScreenBox FitScreen(glm::ivec2 logical, glm::ivec2 surface);

// A window point (origin top left, y down, window points; continuous, so a pixel's centre is
// x + 0.5) to a logical screen point (origin bottom left, y up), clamped to the screen so a press
// on a bar lands on its edge.
glm::vec2 WindowToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 logical);

// The starting window size: the logical size divided by the smallest whole number that makes it fit
// the usable desktop area with room for a title bar, so 1080 x 1920 opens at 540 x 960 on a
// 1080p or 1280 x 1024 desktop. Never below 1 x 1.
glm::ivec2 DefaultWindowSize(glm::ivec2 logical, glm::ivec2 usableDesktop);

}  // namespace eng
