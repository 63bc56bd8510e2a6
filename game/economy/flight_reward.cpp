#include "game/economy/flight_reward.hpp"

#include <cmath>
#include <limits>

namespace economy {

namespace {

// Truncation toward zero; out-of-range products (a corrupt store) saturate instead of being UB.
std::int32_t Truncate(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

float FlightRewardExact(int incomeLevel, int distance) {
  // volatile keeps each step in single precision whatever the compiler's float evaluation mode.
  volatile float multiplier = static_cast<float>(incomeLevel) / 10.0f + 1.0f;
  volatile float product = multiplier * static_cast<float>(distance);
  return product;
}

std::int32_t FlightReward(int incomeLevel, int distance) { return Truncate(FlightRewardExact(incomeLevel, distance)); }

std::int32_t DoubledFlightReward(int incomeLevel, int distance) {
  volatile float r = FlightRewardExact(incomeLevel, distance);
  volatile float doubled = r + r;
  return Truncate(doubled);
}

}  // namespace economy
