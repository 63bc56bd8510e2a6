#pragma once
// A time of day in hours and minutes (local wall clock).
#include <cstdint>

#include "engine/core/resources.hpp"

namespace ORV::ADFrame {

struct time_h_m {
  std::int32_t hour = 0;
  std::int32_t minute = 0;

  time_h_m() = default;
  time_h_m(std::int32_t hour, std::int32_t minute) : hour(hour), minute(minute) {}

  // Asset fields "hour" (0..23) and "minute" (0..59).
  void Read(eng::AssetReader& reader);
  bool operator==(const time_h_m&) const = default;
};

}  // namespace ORV::ADFrame
