#pragma once
// Age rating shown on the advisory pages.
#include <cstdint>
#include <string>

#include "game/ads/enum_names.hpp"

namespace ORV::ADFrame {

enum class Age : std::int32_t {
  Age_8 = 0,
  Age_12 = 1,
  Age_16 = 2,
};

inline constexpr EnumName<Age> kAgeNames[] = {
    {"Age_8", Age::Age_8},
    {"Age_12", Age::Age_12},
    {"Age_16", Age::Age_16},
};

inline std::string ToString(Age a) { return NameOf(kAgeNames, a); }

}  // namespace ORV::ADFrame
