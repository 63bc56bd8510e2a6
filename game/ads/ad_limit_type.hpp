/*
 * Numbers the display-rule choices and gives each a printable name.
 */
#pragma once
// Which display-rule set the ad manager attaches.
#include <cstdint>
#include <string>

#include "game/ads/enum_names.hpp"

namespace ORV::ADFrame {

enum class ADLimitType : std::int32_t {
  正常屏蔽 = 0,
  KX开关屏蔽 = 1,
  QP开关屏蔽 = 2,
  WMVivo开关屏蔽 = 3,
  WMOppo开关屏蔽 = 4,
};

// ToString looks names up in this table, so a new enum value needs its own entry here as well.
inline constexpr EnumName<ADLimitType> kADLimitTypeNames[] = {
    {"正常屏蔽", ADLimitType::正常屏蔽},         {"KX开关屏蔽", ADLimitType::KX开关屏蔽},
    {"QP开关屏蔽", ADLimitType::QP开关屏蔽},     {"WMVivo开关屏蔽", ADLimitType::WMVivo开关屏蔽},
    {"WMOppo开关屏蔽", ADLimitType::WMOppo开关屏蔽},
};

inline std::string ToString(ADLimitType t) { return NameOf(kADLimitTypeNames, t); }

}  // namespace ORV::ADFrame
