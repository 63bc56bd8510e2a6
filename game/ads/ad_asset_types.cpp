/*
 * Ties each advertising data asset's C++ type to its type name, which has to happen before either
 * asset is loaded.
 */
#include "game/ads/ad_asset_types.hpp"

#include "engine/core/resources.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/selected_dates_script_object.hpp"

namespace ORV::ADFrame {

void RegisterAdAssetTypes() {
  eng::Resources::RegisterAssetType<AdParamScriptObject>(AdParamScriptObject::kTypeName);
  eng::Resources::RegisterAssetType<SelectedDatesScriptObject>(SelectedDatesScriptObject::kTypeName);
}

}  // namespace ORV::ADFrame
