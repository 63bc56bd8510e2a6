#pragma once
// The store and kind of build: names ending in Rpk are quick-app builds, in Apk Android packages.
#include <cstdint>
#include <string>

#include "game/ads/enum_names.hpp"

enum class Platform : std::int32_t {
  VivoRpk = 0,
  VivoApk = 1,
  OppoRpk = 2,
  OppoApk = 3,
  HuaweiRpk = 4,
  HuaweiRpkTest = 5,
  HuaweiApk = 6,
  XiaomiRpk = 7,
  XiaomiApk = 8,
  Android = 15,
  Rpk = 7,        // same as XiaomiRpk
  HuaweiRPK = 5,  // same as HuaweiRpkTest
};

inline constexpr ORV::ADFrame::EnumName<Platform> kPlatformNames[] = {
    {"VivoRpk", Platform::VivoRpk},     {"VivoApk", Platform::VivoApk},
    {"OppoRpk", Platform::OppoRpk},     {"OppoApk", Platform::OppoApk},
    {"HuaweiRpk", Platform::HuaweiRpk}, {"HuaweiRpkTest", Platform::HuaweiRpkTest},
    {"HuaweiApk", Platform::HuaweiApk}, {"XiaomiRpk", Platform::XiaomiRpk},
    {"XiaomiApk", Platform::XiaomiApk}, {"Android", Platform::Android},
    {"Rpk", Platform::Rpk},             {"HuaweiRPK", Platform::HuaweiRPK},
};

// "XiaomiRpk" for 7 and "HuaweiRpkTest" for 5 (the first of the shared names).
inline std::string ToString(Platform p) { return ORV::ADFrame::NameOf(kPlatformNames, p); }
