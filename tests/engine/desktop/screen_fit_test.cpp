// The logical screen in a desktop window: the starting window size and the point mapping with
// bars when the window's shape differs.
#include <gtest/gtest.h>

#include "engine/desktop/screen_fit.hpp"

namespace {

TEST(ScreenFitTest, DefaultWindowIsTheLargestWholeFractionThatFits) {
  struct Case {
    glm::ivec2 logical, desktop, expected;
  };
  const Case cases[] = {
      {{1080, 1920}, {1920, 1040}, {540, 960}},   // a 1080p desktop with a panel
      {{1080, 1920}, {1280, 1024}, {540, 960}},   // the test server
      {{1080, 1920}, {3840, 2120}, {1080, 1920}},  // room for the full size
      {{1080, 1920}, {1366, 728}, {360, 640}},
      {{720, 1280}, {1920, 1080}, {360, 640}},    // 1280 leaves no room for a title bar
      {{1080, 1920}, {0, 0}, {1, 1}},  // nothing known about the desktop: still a window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktop.x << "x" << c.desktop.y);
    EXPECT_EQ(eng::DefaultWindowSize(c.logical, c.desktop), c.expected);
  }
}

TEST(ScreenFitTest, WindowPointsMapToTheLogicalScreenFlippedAndClamped) {
  struct Case {
    const char* what;
    glm::ivec2 window;
    glm::vec2 point, expected;
  };
  const glm::ivec2 logical(1080, 1920);
  const Case cases[] = {
      {"top left corner", {540, 960}, {0, 0}, {0, 1920}},
      {"bottom right corner", {540, 960}, {540, 960}, {1080, 0}},
      {"pixel centre", {540, 960}, {135.5f, 240.5f}, {271, 1439}},
      // A window made wider: the screen is centred with bars 230 points wide on either side.
      {"left edge of the centred screen", {1000, 960}, {230, 480}, {0, 960}},
      {"on the left bar", {1000, 960}, {10, 480}, {0, 960}},
      {"on the right bar", {1000, 960}, {990, 0}, {1080, 1920}},
      // A window made taller: bars above and below.
      {"middle of a tall window", {540, 1160}, {270, 580}, {540, 960}},
      {"on the top bar", {540, 1160}, {270, 50}, {540, 1920}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const glm::vec2 got = eng::WindowToScreen(c.point, c.window, logical);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-3f);
  }
}

}  // namespace
