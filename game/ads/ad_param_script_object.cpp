/*
 * Loads the list of parameter records and hands them out by index as pointers into that list. A
 * returned pointer is therefore valid only until adParams is replaced or changed.
 */
#include "game/ads/ad_param_script_object.hpp"

#include <string>

#include "engine/core/log.hpp"

namespace ORV::ADFrame {

const AdParam* AdParamScriptObject::GetAdParam(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= adParams.size()) {
    eng::Log::Error("ad parameter record " + std::to_string(index) + " does not exist (the asset holds " +
                    std::to_string(adParams.size()) + ")");
    return nullptr;
  }
  return &adParams[static_cast<std::size_t>(index)];
}

void AdParamScriptObject::Read(eng::AssetReader& reader) {
  // Records collect in a local list and move into adParams only after both checks pass, so a
  // failed read leaves the previous records untouched.
  std::vector<AdParam> list;
  reader.List("adParams", [&list](eng::AssetReader& r) {
    list.emplace_back();
    list.back().Read(r);
  });
  if (!reader.ok()) return;
  // Every reader takes the first record; an asset without one cannot serve them.
  if (list.empty()) return reader.Fail("adParams", "must hold at least one record");
  adParams = std::move(list);
}

}  // namespace ORV::ADFrame
