#pragma once
// Which city list the city rule blocks. There is no value 2.
#include <cstdint>
#include <string>

#include "game/ads/enum_names.hpp"

namespace ORV::ADFrame {

enum class ADLocalEnum : std::int32_t {
  少量地区屏蔽 = 0,
  少量地区屏蔽加部分屏蔽 = 1,
  大量地区屏蔽 = 3,
};

inline constexpr EnumName<ADLocalEnum> kADLocalEnumNames[] = {
    {"少量地区屏蔽", ADLocalEnum::少量地区屏蔽},
    {"少量地区屏蔽加部分屏蔽", ADLocalEnum::少量地区屏蔽加部分屏蔽},
    {"大量地区屏蔽", ADLocalEnum::大量地区屏蔽},
};

inline std::string ToString(ADLocalEnum e) { return NameOf(kADLocalEnumNames, e); }

}  // namespace ORV::ADFrame
