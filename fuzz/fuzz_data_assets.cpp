// The data-asset loaders (ad parameters, special dates, upgrade cost tables, the screen theme) on a
// file of the fuzzer's making; the first byte picks the asset. Seed with assets/ (see README).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/ads/ad_param_script_object.hpp"
#include "game/ads/selected_dates_script_object.hpp"
#include "game/content/theme.hpp"
#include "game/economy/data_so.hpp"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    eng::Log::SetStderrEnabled(false);
    char pattern[] = "/tmp/glider-fuzz-assets-XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::filesystem::create_directories(dir + "/Data");
    std::filesystem::create_directories(dir + "/UI");
    return dir;
  }();
  return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = Folder();
  eng::Resources::Reset();
  eng::Resources::SetAssetFolder(folder);
  ORV::ADFrame::RegisterAdAssetTypes();
  RegisterEconomyAssetTypes();
  eng::Resources::RegisterAssetType<theme::ThemeAsset>(theme::ThemeAsset::kTypeName);
  // A seed file from assets/ loads as what it is: its "type" member decides; the first byte only
  // chooses the path when the text has none of the known ones.
  const std::string text(reinterpret_cast<const char*>(data), size);
  int pick = size > 0 ? data[0] % 4 : 0;
  if (text.find("AdParamScriptObject") != std::string::npos) pick = 0;
  if (text.find("SelectedDatesScriptObject") != std::string::npos) pick = 1;
  if (text.find("Data_SO") != std::string::npos) pick = 2;
  if (text.find("\"Theme\"") != std::string::npos) pick = 3;
  switch (pick) {
    case 0:
      Write(folder + "/" + ORV::ADFrame::AdParamScriptObject::kResourcePath + ".json", data, size);
      (void)eng::Resources::Load<ORV::ADFrame::AdParamScriptObject>(ORV::ADFrame::AdParamScriptObject::kResourcePath);
      break;
    case 1:
      Write(folder + "/" + ORV::ADFrame::SelectedDatesScriptObject::kResourcePath + ".json", data, size);
      (void)eng::Resources::Load<ORV::ADFrame::SelectedDatesScriptObject>(
          ORV::ADFrame::SelectedDatesScriptObject::kResourcePath);
      break;
    case 3:
      Write(folder + "/" + theme::kThemePath + ".json", data, size);
      (void)eng::Resources::Load<theme::ThemeAsset>(theme::kThemePath);
      break;
    default:
      Write(folder + "/Data/EngineCost.json", data, size);
      (void)eng::Resources::LoadAll<Data_SO>("Data");
      break;
  }
  return 0;
}
