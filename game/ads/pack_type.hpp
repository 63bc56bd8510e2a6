#pragma once
// The kind of build: a regular package or one for bought traffic.
#include <cstdint>
#include <string>

#include "game/ads/enum_names.hpp"

enum class PackType : std::int32_t {
  正常包 = 0,
  买量包 = 1,
};

inline constexpr ORV::ADFrame::EnumName<PackType> kPackTypeNames[] = {
    {"正常包", PackType::正常包},
    {"买量包", PackType::买量包},
};

inline std::string ToString(PackType p) { return ORV::ADFrame::NameOf(kPackTypeNames, p); }
