#pragma once
// The adapter of Oppo quick-app builds: the base unchanged, so it logs its requests, shows no
// advert and never rewards.
#include "game/ads/ad_sdk.hpp"

namespace ORV::ADFrame {

class OppoRpkSDK final : public ADSDK {};

}  // namespace ORV::ADFrame
