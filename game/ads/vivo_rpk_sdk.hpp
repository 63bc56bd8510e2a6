#pragma once
// The adapter of Vivo quick-app builds: the base unchanged, so it logs its requests, shows no
// advert and never rewards.
#include "game/ads/ad_sdk.hpp"

namespace ORV::ADFrame {

class VivoRpkSDK final : public ADSDK {};

}  // namespace ORV::ADFrame
