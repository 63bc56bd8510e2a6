#pragma once
// Stored levels and counters go up by one without wrapping: a store written by hand (or a very long
// career) may hold the largest 32-bit value, and one more must not turn it negative.
#include <cstdint>
#include <limits>

namespace ORV {

// v + 1, or v itself when it is already the largest 32-bit value.
constexpr std::int32_t SaturatingIncrement(std::int32_t v) {
  return v == std::numeric_limits<std::int32_t>::max() ? v : v + 1;
}

}  // namespace ORV
