#pragma once
// Kinds of native advert. Other and Pause are one value; there is no value 1.
#include <cstdint>
#include <string>

#include "game/ads/enum_names.hpp"

namespace ORV::ADFrame {

enum class NativeType : std::int32_t {
  Other = 0,
  Pause = 0,
  Result = 2,
};

inline constexpr EnumName<NativeType> kNativeTypeNames[] = {
    {"Other", NativeType::Other},
    {"Pause", NativeType::Pause},
    {"Result", NativeType::Result},
};

// "Other" for 0.
inline std::string ToString(NativeType t) { return NameOf(kNativeTypeNames, t); }

}  // namespace ORV::ADFrame
