/*
 * Looks up the text component once, then rewrites it each frame; without one, Frame does nothing.
 */
#include "game/core/test_game_time.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

void Test_GameTime::FirstFrame() {
  timeText = GetComponent<eng::Text>();
  if (!timeText) eng::Log::Error("timeText is not assigned.");
}

void Test_GameTime::Frame() {
  if (!timeText) return;
  // Two decimals, halves rounded away from zero (12.625 shows 12.63).
  const double hundredths = std::round(eng::GameTime() * 100.0);
  char buffer[48];
  // 12.625 becomes 1262.5, then 1263, and prints 12.63; formatting it directly could print 12.62.
  std::snprintf(buffer, sizeof buffer, "Time: %.2f", hundredths / 100.0);
  timeText->text = buffer;
}
