#pragma once
// The adapter of Huawei quick-app builds: the base unchanged, so it logs its requests, shows no
// advert and never rewards.
#include "game/ads/ad_sdk.hpp"

namespace ORV::ADFrame {

class HuaweiRpkSDK final : public ADSDK {};

}  // namespace ORV::ADFrame
