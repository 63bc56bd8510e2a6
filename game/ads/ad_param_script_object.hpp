#pragma once
// The ad parameter asset (resource path "广告参数SO"): one AdParam per build, the record of the
// build being packaged first ("广告参数，将打包参数放到第一个"). Authored as "广告/广告参数"; loaded
// once and shared read-only.
#include <vector>

#include "engine/core/resources.hpp"
#include "game/ads/ad_param.hpp"

namespace ORV::ADFrame {

class AdParamScriptObject : public eng::DataAsset {
 public:
  static constexpr const char* kTypeName = "AdParamScriptObject";
  static constexpr const char* kResourcePath = "广告参数SO";

  std::vector<AdParam> adParams;

  // The record at `index`; nullptr (logged) outside the list. Every caller asks for 0, which a
  // loaded asset always has.
  const AdParam* GetAdParam(int index) const;

  // Field "adParams": a list of at least one AdParam object.
  void Read(eng::AssetReader& reader) override;
};

}  // namespace ORV::ADFrame
