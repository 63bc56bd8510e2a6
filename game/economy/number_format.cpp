#include "game/economy/number_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace economy {

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  const double scale = std::pow(10.0, decimals);
  // The value is decided here, not by printf's binary-exact rounding (1.25 is exact and printf would
  // round it to even). A tiny nudge keeps decimal halves such as 0.125 (stored a hair below) rounding up.
  const double scaled = value * scale;
  const double rounded = std::round(scaled + std::copysign(1e-9 * std::max(1.0, std::fabs(scaled)), scaled));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded / scale);
  return buffer;
}

std::string PriceLabel(int price) {
  if (price >= 10000) return FormatFixed(price / 10000.0, 1) + "万";
  if (price >= 1000) return FormatFixed(price / 1000.0, 1) + "千";
  return std::to_string(price);
}

std::string ShortestFloat(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace economy
