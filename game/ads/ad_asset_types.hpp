#pragma once
// Registers the two advertising data assets with the resource library, so that
// eng::Resources::Load<AdParamScriptObject>("广告参数SO") and
// eng::Resources::Load<SelectedDatesScriptObject>("特殊屏蔽SO") read their JSON files. Safe to call
// more than once.
namespace ORV::ADFrame {

void RegisterAdAssetTypes();

}  // namespace ORV::ADFrame
